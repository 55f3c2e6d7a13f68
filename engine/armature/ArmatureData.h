#pragma once
// A skeleton: its bones by name and the data version of its file.
#include <string>

#include "armature/BoneData.h"
#include "base/Map.h"
#include "base/Ref.h"

namespace armature {

class ArmatureData : public ge::Ref {
public:
    ArmatureData() = default;
    ~ArmatureData() override = default;

    bool init() { return true; }
    // Stores the bone under its own name, replacing an earlier one.
    void addBoneData(BoneData* boneData);
    BoneData* getBoneData(const std::string& boneName) const;

    std::string name;
    ge::Map<std::string, BoneData*> boneDataMap;
    float dataVersion = 0.1f;

private:
    ArmatureData(const ArmatureData&) = delete;
    ArmatureData& operator=(const ArmatureData&) = delete;
};

}  // namespace armature
