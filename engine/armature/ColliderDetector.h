#pragma once
// The collision contours of a sprite display, transformed with the display
// while it is current. No physics engine is attached: the calculated
// polygons are there to be read (Armature::drawContour draws them).
#include <vector>

#include "armature/ContourData.h"
#include "base/RefPtr.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace armature {

class Bone;

// One contour and its vertices as last transformed (zero until then).
class ColliderBody : public ge::Ref {
public:
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    ContourData* getContourData() const { return _contourData.get(); }
    virtual const std::vector<ge::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }
    std::vector<ge::Vec2>& calculatedVertexList() { return _calculatedVertexList; }

private:
    ge::RefPtr<ContourData> _contourData;
    std::vector<ge::Vec2> _calculatedVertexList;
};

class ColliderDetector : public ge::Ref {
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);

    ColliderDetector() = default;
    ~ColliderDetector() override;

    virtual bool init();
    virtual bool init(Bone* bone);
    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

    void addContourData(ContourData* contourData);
    void addContourDataList(const ge::Vector<ContourData*>& contourDataList);

    // Only an active detector recomputes its polygons.
    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }
    const ge::Vector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }

    // Every contour vertex through the matrix, when active.
    void updateTransform(const ge::Mat4& transform);

private:
    ge::Vector<ColliderBody*> _colliderBodyList;
    Bone* _bone = nullptr;
    bool _active = false;
};

}  // namespace armature
