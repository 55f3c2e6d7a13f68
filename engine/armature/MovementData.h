#pragma once
// A named movement (an animation clip): its timing and its bone tracks.
#include <string>

#include "armature/MovementBoneData.h"
#include "base/Map.h"
#include "base/Ref.h"

namespace armature {

class MovementData : public ge::Ref {
public:
    MovementData() = default;
    ~MovementData() override = default;

    // Stores the track under its bone's name, replacing an earlier one.
    void addMovementBoneData(MovementBoneData* movementBoneData);
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    int duration = 0;
    float scale = 1.0f;
    int durationTo = 0;
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    ge::Map<std::string, MovementBoneData*> movementBoneDataMap;

private:
    MovementData(const MovementData&) = delete;
    MovementData& operator=(const MovementData&) = delete;
};

}  // namespace armature
