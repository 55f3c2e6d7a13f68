#pragma once
// The sheets whose frames the armatures and the menu title show: sea foam,
// scenery, menu buttons, the title, the tutorial hand, the loading flower
// and spinners. Every frame name starts with its sheet's armature name.
#include "Sheet.h"

namespace art {

Sheet menuShineSheet(int n);
Sheet menuTitleSheet();
Sheet chairSheet();
Sheet boatSheet();
Sheet treeSheet();
Sheet fishSheet();
Sheet videoButtonSheet();
Sheet arenaButtonSheet();
Sheet creditButtonSheet();
Sheet settingButtonSheet();
Sheet noticeButtonSheet();
Sheet handSheet();
Sheet flowerSheet();
Sheet spinnerSheet(bool white);
// The foam and glints of a full-screen sea: "<armature>_0.png" (the shore
// foam), "_1.png" (a softer second line), "_2.png" (a glint).
Sheet seaSheet(const std::string& armature);

}  // namespace art
