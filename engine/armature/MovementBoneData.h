#pragma once
// One bone's track in a movement: its key frames in time order.
#include <string>

#include "armature/FrameData.h"
#include "base/Ref.h"
#include "base/Vector.h"

namespace armature {

class MovementBoneData : public ge::Ref {
public:
    MovementBoneData() = default;
    ~MovementBoneData() override = default;

    virtual bool init() { return true; }

    void addFrameData(FrameData* frameData);
    // The frame at the index; the index must lie within the list.
    FrameData* getFrameData(int index) const;

    float delay = 0.0f;
    float scale = 1.0f;
    float duration = 0.0f;
    std::string name;
    ge::Vector<FrameData*> frameList;

private:
    MovementBoneData(const MovementBoneData&) = delete;
    MovementBoneData& operator=(const MovementBoneData&) = delete;
};

}  // namespace armature
