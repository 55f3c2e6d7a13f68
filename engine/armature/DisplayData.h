#pragma once
// One entry of a bone's display list: a sprite frame with its skin transform,
// a nested armature, or a particle system.
#include <string>

#include "armature/BaseData.h"
#include "base/Ref.h"

namespace armature {

class DisplayData : public ge::Ref {
public:
    DisplayData() = default;
    ~DisplayData() override = default;

    // Copies the name and the type.
    virtual void copy(const DisplayData* displayData);

    int displayType = static_cast<int>(DisplayType::NONE);
    std::string displayName;

private:
    DisplayData(const DisplayData&) = delete;
    DisplayData& operator=(const DisplayData&) = delete;
};

// displayName: the sprite frame's name.
class SpriteDisplayData : public DisplayData {
public:
    SpriteDisplayData() { displayType = static_cast<int>(DisplayType::SPRITE); }

    // Also copies the skin when the source is a sprite display.
    void copy(const DisplayData* displayData) override;

    BaseData skinData;
};

// displayName: the nested armature's name.
class ArmatureDisplayData : public DisplayData {
public:
    ArmatureDisplayData() { displayType = static_cast<int>(DisplayType::ARMATURE); }
};

// displayName: the particle property list's path, with the data file's folder.
class ParticleDisplayData : public DisplayData {
public:
    ParticleDisplayData() { displayType = static_cast<int>(DisplayType::PARTICLE); }
};

}  // namespace armature
