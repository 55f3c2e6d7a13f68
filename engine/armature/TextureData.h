#pragma once
// A texture region a display uses: its size, its anchor as fractions of the
// size, and its collision contours.
#include <string>

#include "armature/ContourData.h"
#include "base/Ref.h"
#include "base/Vector.h"

namespace armature {

class TextureData : public ge::Ref {
public:
    TextureData() = default;
    ~TextureData() override = default;

    virtual bool init() { return true; }
    void addContourData(ContourData* contourData);

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    ge::Vector<ContourData*> contourDataList;

private:
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
};

}  // namespace armature
