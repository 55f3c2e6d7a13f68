#pragma once
// A bone of an armature: its rest transform and colour (the BaseData fields),
// its parent's name and its display list in file order.
#include <string>

#include "armature/BaseData.h"
#include "armature/DisplayData.h"
#include "base/Vector.h"

namespace armature {

class BoneData : public BaseData {
public:
    BoneData() = default;
    ~BoneData() override = default;

    virtual bool init() { return true; }

    void addDisplayData(DisplayData* displayData);

    std::string name;
    std::string parentName;
    ge::Vector<DisplayData*> displayDataList;
};

}  // namespace armature
