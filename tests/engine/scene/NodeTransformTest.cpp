// The node-to-parent matrix and the transforms and conversions built on it.
#include <gtest/gtest.h>

#include <functional>

#include "NodeProbe.h"

namespace ge {
namespace test {
namespace {

using NodeTransformTest = NodeFixture;

// Passes z = 0 and w = 1, so the matrix's translation takes part, and then drops the resulting z.
Vec2 apply(const Mat4& m, const Vec2& p) {
    Vec3 out;
    m.transformVector(p.x, p.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

// Copies both arguments into locals so each expression is evaluated once, and the do/while lets
// the macro stand as a single statement. The tolerance of 1e-3 absorbs the rounding of sines and
// cosines, and the suffix says which axis missed.
#define EXPECT_POINT(actual, expected)               \
    do {                                             \
        const Vec2 a_ = (actual), e_ = (expected);   \
        EXPECT_NEAR(a_.x, e_.x, 1e-3f) << "x";       \
        EXPECT_NEAR(a_.y, e_.y, 1e-3f) << "y";       \
    } while (0)

// A node of content size (20, 10), anchor (0.5, 0.5), at (100, 50).
void anchored(Node* n) {
    // Half of (20, 10) puts the anchor at local (10, 5). Without rotation or scale the node's
    // origin therefore lands at (100 - 10, 50 - 5) = (90, 45), the base from which the anchored
    // rows below are worked out.
    n->setContentSize(Size(20, 10));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 50);
}

// One point given twice: in the node's own space and where it must land in the parent's. The table
// test reads the pair in both directions, so a mapping must be invertible.
struct Mapping {
    Vec2 local;
    Vec2 parent;
};

struct TransformCase {
    const char* what;
    std::function<void(Node*)> setup;
    Mapping first, second;
};

// Each row has a label for failure traces, a setup run on a fresh node, and two mappings. Where
// the anchor counts, one point is usually the anchor itself, which has to stay put, and the other
// shows the direction or size of the effect.
const TransformCase kCases[] = {
    {"anchor lands on the position", anchored, {{10, 5}, {100, 50}}, {{0, 0}, {90, 45}}},
    {"ignored anchor places the origin",
     [](Node* n) {
         // With the anchor ignored for placement, the position names the origin, so the anchor
         // point (10, 5) ends up at (110, 55).
         anchored(n);
         n->ignoreAnchorPointForPosition(true);
     },
     {{0, 0}, {100, 50}},
     {{10, 5}, {110, 55}}},
    {"positive rotation turns clockwise", [](Node* n) { n->setRotation(90); },
     {{1, 0}, {0, -1}},
     {{0, 1}, {1, 0}}},
    {"rotation turns about the anchor",
     [](Node* n) {
         anchored(n);
         // A clockwise quarter turn takes an offset (x, y) to (y, -x). Local (20, 5) is (10, 0)
         // from the anchor, which becomes (0, -10), hence (100, 40).
         n->setRotation(90);
     },
     {{10, 5}, {100, 50}},
     {{20, 5}, {100, 40}}},
    {"ignored anchor with rotation",
     [](Node* n) {
         anchored(n);
         // Only the placement ignores the anchor; rotation still pivots on it. The pivot sits at
         // (110, 55), and the origin's offset (-10, -5) turns into (-5, 10), giving (105, 65).
         n->ignoreAnchorPointForPosition(true);
         n->setRotation(90);
     },
     {{0, 0}, {105, 65}},
     {{10, 5}, {110, 55}}},
    {"scale about the anchor",
     [](Node* n) {
         anchored(n);
         // Offsets from the anchor are scaled: the far corner's (10, 5) becomes (20, 15), so it
         // lands at (120, 65), and the origin mirrors that at (80, 35).
         n->setScale(2, 3);
     },
     {{20, 10}, {120, 65}},
     {{0, 0}, {80, 35}}},
    {"scale and rotation", [](Node* n) {
         n->setScale(2);
         n->setRotation(90);
     },
     {{1, 0}, {0, -2}},
     {{0, 1}, {2, 0}}},
    {"negative scale mirrors", [](Node* n) { n->setScaleX(-1); },
     {{1, 0}, {-1, 0}},
     {{0, 1}, {0, 1}}},
    {"skew x shears along x", [](Node* n) { n->setSkewX(45); },
     {{0, 10}, {10, 10}},
     {{10, 0}, {10, 0}}},
    {"skew y shears along y", [](Node* n) { n->setSkewY(45); },
     {{10, 0}, {10, 10}},
     {{0, 10}, {0, 10}}},
    {"skew about the anchor",
     [](Node* n) {
         anchored(n);
         // The shear is measured from the anchor: a point 5 above it moves right by 5 × tan 45° =
         // 5, from x = 100 to 105.
         n->setSkewX(45);
     },
     {{10, 5}, {100, 50}},
     {{10, 10}, {105, 55}}},
    {"unequal rotation angles shear", [](Node* n) { n->setRotationSkewX(45); },
     {{0, 1}, {0.70710678f, 0.70710678f}},
     {{1, 0}, {1, 0}}},
    {"3D rotation turns about the anchor",
     [](Node* n) {
         anchored(n);
         // Half a turn about the y axis mirrors x around the anchor, so the offset (10, 0) becomes
         // (-10, 0) and lands at x = 90.
         n->setRotation3D(Vec3(0, 180, 0));
     },
     {{20, 5}, {90, 50}},
     {{10, 5}, {100, 50}}},
};

TEST_F(NodeTransformTest, PlacementTable) {
    for (const TransformCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        c.setup(node);
        // Kept by value and used for both points, which works because the node does not change
        // after its setup.
        const AffineTransform affine = node->getNodeToParentAffineTransform();
        // Every mapping is checked through the full matrix, the affine form and the inverse, so
        // the three have to agree for each row.
        for (const Mapping& m : {c.first, c.second}) {
            EXPECT_POINT(apply(node->getNodeToParentTransform(), m.local), m.parent);
            EXPECT_POINT(PointApplyAffineTransform(m.local, affine), m.parent);
            EXPECT_POINT(apply(node->getParentToNodeTransform(), m.parent), m.local);
        }
    }
}

TEST_F(NodeTransformTest, AnchoredTranslationIsPositionMinusAnchor) {
    Node* node = Node::create();
    anchored(node);
    const Mat4& m = node->getNodeToParentTransform();
    // Elements 12 and 13 hold the x and y translation: 100 - 20 × 0.5 = 90 and 50 - 10 × 0.5 = 45.
    EXPECT_FLOAT_EQ(m.m[12], 90);
    EXPECT_FLOAT_EQ(m.m[13], 45);
    node->setPositionZ(7);
    // The matrix is asked for again after the setter rather than read through the earlier
    // reference. Setting z is also expected to carry over into the global z order.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[14], 7);
    EXPECT_FLOAT_EQ(node->getGlobalZOrder(), 7);
}

TEST_F(NodeTransformTest, InverseFollowsChangesMadeSinceTheLastQuery) {
    Node* node = Node::create();
    node->setPosition(100, 50);
    // Asked for before the forward matrix was ever rebuilt.
    EXPECT_POINT(apply(node->getParentToNodeTransform(), Vec2(100, 50)), Vec2(0, 0));
    // The inverse has already been queried once, so a cached copy must be dropped here. Undoing
    // the position and then the scale gives ((102 - 100) / 2, (54 - 50) / 2) = (1, 2).
    node->setScale(2);
    EXPECT_POINT(apply(node->getParentToNodeTransform(), Vec2(102, 54)), Vec2(1, 2));
}

TEST_F(NodeTransformTest, NestedNodesConvertBetweenSpaces) {
    Node* root = Node::create();
    root->setPosition(100, 100);
    root->setRotation(90);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setScale(2);
    Node* leaf = Node::create();
    leaf->setPosition(1, 1);
    root->addChild(child);
    child->addChild(leaf);

    // The leaf's origin is (1, 1) in the child, 2 × (1, 1) + (10, 0) = (12, 2) in the root, (2,
    // -12) after the clockwise quarter turn, and (102, 88) once the root's position is added.
    EXPECT_POINT(leaf->convertToWorldSpace(Vec2(0, 0)), Vec2(102, 88));
    EXPECT_POINT(leaf->convertToNodeSpace(Vec2(102, 88)), Vec2(0, 0));
    EXPECT_POINT(leaf->convertToNodeSpace(leaf->convertToWorldSpace(Vec2(3, -4))), Vec2(3, -4));
    EXPECT_POINT(PointApplyAffineTransform(Vec2(0, 0), leaf->getNodeToWorldAffineTransform()),
                 Vec2(102, 88));
    EXPECT_POINT(PointApplyAffineTransform(Vec2(102, 88), leaf->getWorldToNodeAffineTransform()),
                 Vec2(0, 0));

    // A change of an ancestor reaches the conversions at once.
    root->setPosition(0, 0);
    // Only the root's offset of (100, 100) is gone, which leaves the (2, -12) from the rotation
    // step. Neither the child nor the leaf was touched in between.
    EXPECT_POINT(leaf->convertToWorldSpace(Vec2(0, 0)), Vec2(2, -12));
}

TEST_F(NodeTransformTest, BoundingBoxOfARotatedNode) {
    Node* node = Node::create();
    node->setContentSize(Size(20, 10));
    node->setRotation(90);
    // The corners (20, 0), (0, 10) and (20, 10) turn into (0, -20), (10, 0) and (10, -20). The box
    // therefore starts at y = -20, and width and height change places.
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 0, 1e-3);
    EXPECT_NEAR(box.origin.y, -20, 1e-3);
    EXPECT_NEAR(box.size.width, 10, 1e-3);
    EXPECT_NEAR(box.size.height, 20, 1e-3);
}

TEST_F(NodeTransformTest, SetRotationEvensOutUnequalAngles) {
    Node* node = Node::create();
    node->setRotationSkewX(30);
    node->setRotationSkewY(60);
    // The x angle is 30 already, so a setter that compared only that one would return early and
    // leave y at 60. Both must end at 30, which sends (1, 0) to (cos 30°, -sin 30°).
    node->setRotation(30);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 30);
    EXPECT_POINT(apply(node->getNodeToParentTransform(), Vec2(1, 0)),
                 Vec2(0.8660254f, -0.5f));
}

TEST_F(NodeTransformTest, SetNodeToParentTransformOverridesUntilTheNextChange) {
    Node* node = Node::create();
    Mat4 fixed;
    // Relies on a new Mat4 being the identity, so this one only moves points 5 to the right.
    fixed.m[12] = 5;
    node->setNodeToParentTransform(fixed);
    EXPECT_POINT(apply(node->getNodeToParentTransform(), Vec2(0, 0)), Vec2(5, 0));
    // Changing a property makes the node build its matrix from its own properties again, and the
    // matrix set by hand is lost.
    node->setPosition(1, 1);
    EXPECT_POINT(apply(node->getNodeToParentTransform(), Vec2(0, 0)), Vec2(1, 1));

    Mat4 doubled;
    doubled.m[0] = doubled.m[5] = 2;
    node->setAdditionalTransform(&doubled);
    // The extra matrix applies to the local point first and the node's own transform follows: 2 ×
    // (1, 1) + (1, 1) = (3, 3). The opposite order would give (4, 4).
    EXPECT_POINT(apply(node->getNodeToParentTransform(), Vec2(1, 1)), Vec2(3, 3));
    // Null takes the extra matrix away, leaving only the position: (1, 1) + (1, 1) = (2, 2).
    node->setAdditionalTransform(nullptr);
    EXPECT_POINT(apply(node->getNodeToParentTransform(), Vec2(1, 1)), Vec2(2, 2));
}

}  // namespace
}  // namespace test
}  // namespace ge
