/*
 * Keeps transformed copies of a display's collision contours. Each contour is wrapped in a body
 * that holds the source vertices and a calculated list, and updateTransform rewrites the
 * calculated lists from the untouched sources, so errors do not add up over frames. A new detector
 * is inactive and has to be switched on before it calculates anything.
 */
#include "armature/ColliderDetector.h"

#include "math/AffineTransform.h"

namespace armature {

ColliderBody::ColliderBody(ContourData* contourData)
    : _contourData(contourData), _calculatedVertexList(contourData ? contourData->vertexList.size() : 0) {}

ColliderBody::~ColliderBody() = default;

ColliderDetector* ColliderDetector::create() {
    auto* detector = new ColliderDetector();
    detector->init();
    detector->autorelease();
    return detector;
}

ColliderDetector* ColliderDetector::create(Bone* bone) {
    auto* detector = new ColliderDetector();
    detector->init(bone);
    detector->autorelease();
    return detector;
}

ColliderDetector::~ColliderDetector() = default;

bool ColliderDetector::init() {
    _colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone) {
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContourData(ContourData* contourData) {
    auto* body = new ColliderBody(contourData);
    _colliderBodyList.pushBack(body);
    body->release();
}

void ColliderDetector::addContourDataList(const ge::Vector<ContourData*>& contourDataList) {
    for (ContourData* contourData : contourDataList) addContourData(contourData);
}

void ColliderDetector::updateTransform(const ge::Mat4& transform) {
    // An inactive detector keeps the polygons of its last active update.
    if (!_active) return;
    for (ColliderBody* body : _colliderBodyList) {
        const std::vector<ge::Vec2>& vertices = body->getContourData()->vertexList;
        std::vector<ge::Vec2>& calculated = body->calculatedVertexList();
        // The calculated list was sized at construction, so vertices added to the contour later
        // are not transformed.
        for (size_t i = 0; i < vertices.size() && i < calculated.size(); ++i) {
            calculated[i] = ge::PointApplyTransform(vertices[i], transform);
        }
    }
}

}  // namespace armature
