#pragma once
// The movements of one armature (named like it), by name and in the order
// they were added.
#include <string>
#include <vector>

#include "armature/MovementData.h"
#include "base/Map.h"
#include "base/Ref.h"

namespace armature {

class AnimationData : public ge::Ref {
public:
    AnimationData() = default;
    ~AnimationData() override = default;

    // Stores the movement under its name, replacing an earlier one, and
    // always appends the name to movementNames.
    void addMovement(MovementData* movementData);
    MovementData* getMovement(const std::string& movementName) const;

    std::string name;
    ge::Map<std::string, MovementData*> movementDataMap;
    std::vector<std::string> movementNames;

private:
    AnimationData(const AnimationData&) = delete;
    AnimationData& operator=(const AnimationData&) = delete;
};

}  // namespace armature
