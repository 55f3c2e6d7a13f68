#pragma once
// A touchable widget that shows a looping skeletal animation (the menu's
// buttons, the credits' video button) and grows to 1.1 while pressed. The
// owner sets the touch callback.
#include <string>

#include "math/Geometry.h"
#include "ui/Widget.h"

namespace armature {
class Armature;
}  // namespace armature

class ArmatureButton : public ge::ui::Widget {
public:
    // A widget of the size, touch enabled, with the armature playing its first
    // movement in the middle. An armature the registry does not hold is
    // logged and left out; the button still works.
    static ArmatureButton* create(const std::string& armatureName, const ge::Size& size);

    armature::Armature* getArmature() const { return _armature; }

protected:
    ArmatureButton() = default;
    bool initWithArmature(const std::string& armatureName, const ge::Size& size);

    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

    armature::Armature* _armature = nullptr;  // a child, or null
};
