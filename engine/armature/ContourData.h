#pragma once
// A collision contour: its vertices in the order added.
#include <vector>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace armature {

class ContourData : public ge::Ref {
public:
    ContourData() = default;
    ~ContourData() override = default;

    virtual bool init() { return true; }
    virtual void addVertex(const ge::Vec2& vertex);

    std::vector<ge::Vec2> vertexList;

private:
    ContourData(const ContourData&) = delete;
    ContourData& operator=(const ContourData&) = delete;
};

}  // namespace armature
