// Node: the placement properties, the node-to-parent matrix and the
// transforms derived from it, and the per-frame visit.
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "base/Services.h"
#include "math/MathBase.h"
#include "scene/Camera.h"
#include "scene/EventDispatcher.h"
#include "scene/Node.h"

namespace ge {

// ---------------------------------------------------------------------------
// Setters: each compares first, so repeating a value costs nothing.

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

// An early return leaves every flag as it was, so a repeated value does not make the next visit
// rebuild anything.
void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y) return;
    _position.set(x, y);
    raiseTransformFlags();
    // Explicit coordinates end the normalized mode. processParentFlags therefore writes _position
    // directly instead of calling this setter, which would switch the mode off after the first
    // resolution.
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

// The z position doubles as the global z order, so changing the depth here also overwrites a value
// set earlier through setGlobalZOrder.
void Node::setPositionZ(float positionZ) {
    if (_positionZ == positionZ) return;
    raiseTransformFlags();
    _positionZ = positionZ;
    setGlobalZOrder(positionZ);
}

void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

Vec3 Node::getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }

// Only the fractions are stored here. _position keeps its old value until processParentFlags
// multiplies them by the parent's content size during a visit, so getPosition called before that
// still answers with the previous place.
void Node::setNormalizedPosition(const Vec2& position) {
    if (_normalizedPosition.equals(position)) return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    raiseTransformFlags();
}

void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX) return;
    _scaleX = scaleX;
    raiseTransformFlags();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY) return;
    _scaleY = scaleY;
    raiseTransformFlags();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ) return;
    _scaleZ = scaleZ;
    raiseTransformFlags();
}

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
    _scaleX = _scaleY = _scaleZ = scale;
    raiseTransformFlags();
}

// The z scale is neither compared nor changed, unlike in the one-argument form.
void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    raiseTransformFlags();
}

void Node::setRotation(float rotation) {
    // Both angles are compared: a sheared node given its x angle again must
    // end up with both angles equal.
    if (_rotationZ_X == rotation && _rotationZ_Y == rotation) return;
    _rotationZ_X = _rotationZ_Y = rotation;
    raiseTransformFlags();
}

void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX) return;
    _rotationZ_X = rotationX;
    raiseTransformFlags();
}

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY) return;
    _rotationZ_Y = rotationY;
    raiseTransformFlags();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z &&
        _rotationZ_Y == rotation.z)
        return;
    raiseTransformFlags();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
}

// The x angle stands for the z rotation. After setRotationSkewX or setRotationSkewY has made the
// two angles differ, the y angle is not reported.
Vec3 Node::getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }

void Node::setSkewX(float skewX) {
    if (_skewX == skewX) return;
    _skewX = skewX;
    raiseTransformFlags();
}

void Node::setSkewY(float skewY) {
    if (_skewY == skewY) return;
    _skewY = skewY;
    raiseTransformFlags();
}

// The anchor is kept twice, as a fraction and in points, and setContentSize must refresh the
// second form as well. With a size of 200 by 100 and an anchor of (0.5, 0.5), the points are (100,
// 50).
void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (anchorPoint.equals(_anchorPoint)) return;
    _anchorPoint = anchorPoint;
    _anchorPointInPoints.set(_contentSize.width * anchorPoint.x,
                             _contentSize.height * anchorPoint.y);
    raiseTransformFlags();
}

void Node::setContentSize(const Size& contentSize) {
    if (contentSize.equals(_contentSize)) return;
    _contentSize = contentSize;
    _anchorPointInPoints.set(contentSize.width * _anchorPoint.x,
                             contentSize.height * _anchorPoint.y);
    // The next visit turns this into FLAGS_CONTENT_SIZE_DIRTY and hands it to the children, which
    // is how those with a normalized position learn that their fractions must be resolved again.
    _contentSizeDirty = true;
    raiseTransformFlags();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorPointForPosition == ignore) return;
    _ignoreAnchorPointForPosition = ignore;
    raiseTransformFlags();
}

void Node::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // A hidden node leaves visit before processParentFlags and so misses the flags its parent
    // passed down meanwhile. Raising its own flags when it is shown makes the next visit rebuild
    // the model-view matrix.
    if (visible) raiseTransformFlags();
}

void Node::setGlobalZOrder(float globalZOrder) {
    if (_globalZOrder == globalZOrder) return;
    _globalZOrder = globalZOrder;
    // The global z order is not part of the matrix, so no transform flag is raised; only the
    // dispatcher hears of the change.
    if (_eventDispatcher) _eventDispatcher->setDirtyForNode(this);
}

// The matrix is copied, so the caller's object need not outlive the call. Null switches the extra
// transform off.
void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform) {
        _additionalTransform = *additionalTransform;
        _useAdditionalTransform = true;
    } else {
        _useAdditionalTransform = false;
    }
    raiseTransformFlags();
}

// Installs a finished matrix in place of one built from the properties. It lasts until a setter
// raises the transform flags again; the next getNodeToParentTransform then rebuilds from the
// properties and overwrites it.
void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
}

// ---------------------------------------------------------------------------
// Transforms

const Mat4& Node::getNodeToParentTransform() const {
    // The matrix is built on demand and cached, so several property changes in a row cost one
    // rebuild at the next request.
    if (!_transformDirty) return _transform;

    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    // Adding the anchor here offsets its later subtraction. With position x 10, anchor x 50 and
    // scale 1, x becomes 60 and then 10 again, so the position names the node's corner. With scale
    // 2 it ends at -40, and the anchor still lands on 60: scaling and turning stay centred on the
    // anchor.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }

    // These are the values for angle zero, so an unrotated node skips the trigonometry. The ry
    // pair turns the x axis and the rx pair the y axis; unequal angles therefore shear the node.
    // The sines take negated angles, which makes a positive rotation clockwise when y points up.
    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
    if (_rotationZ_X != 0.0f || _rotationZ_Y != 0.0f) {
        const float rx = _rotationZ_X * kDegreesToRadians;
        const float ry = _rotationZ_Y * kDegreesToRadians;
        cx = std::cos(rx);
        sx = std::sin(-rx);
        cy = std::cos(ry);
        sy = std::sin(-ry);
    }

    const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;
    const float ax = _anchorPointInPoints.x * _scaleX;
    const float ay = _anchorPointInPoints.y * _scaleY;
    const bool hasAnchor = !(std::fabs(_anchorPointInPoints.x) < MATH_EQUAL_TOLERANCE &&
                             std::fabs(_anchorPointInPoints.y) < MATH_EQUAL_TOLERANCE);

    // Without skew the anchor offset goes into the translation directly.
    if (!needsSkew && hasAnchor) {
        // Subtracts the scaled and rotated anchor, so that the anchor point lands on the position.
        // For a rotation of 90 degrees, scale 1, anchor (50, 25) and position (0, 0), both sines
        // are -1 and both cosines 0, giving a translation of (-25, 50); the anchor then maps to
        // (0, 0).
        x += sx * ay - cy * ax;
        y += -sy * ax - cx * ay;
    }

    // The matrix is stored by columns, with the translation in m[12] to m[14]. The pointer goes on
    // referring to _transform, so the skew step below adjusts the product of the multiplications
    // made in between.
    float* m = _transform.m;
    m[0] = cy * _scaleX;
    m[1] = sy * _scaleX;
    m[2] = 0.0f;
    m[3] = 0.0f;
    m[4] = -sx * _scaleY;
    m[5] = cx * _scaleY;
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 0.0f;
    m[9] = 0.0f;
    m[10] = _scaleZ;
    m[11] = 0.0f;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    m[15] = 1.0f;

    // The 3D rotations turn about the anchor point. Without them the two
    // translations cancel out and are skipped.
    if (_rotationX != 0.0f || _rotationY != 0.0f) {
        // When the anchor is ignored for the position, the 3D rotations turn about the node's
        // local origin instead.
        const bool aboutAnchor = !_ignoreAnchorPointForPosition;
        if (aboutAnchor) _transform.translate(ax, ay, 0.0f);
        Mat4 rotation;
        // Each factor is multiplied on the right, so a point is turned about x first, then about
        // y, and only then scaled, turned about z and moved. Swapping the two blocks changes the
        // result whenever both angles are set.
        if (_rotationY != 0.0f) {
            Mat4::createRotationY(_rotationY * kDegreesToRadians, &rotation);
            _transform.multiply(rotation);
        }
        if (_rotationX != 0.0f) {
            Mat4::createRotationX(_rotationX * kDegreesToRadians, &rotation);
            _transform.multiply(rotation);
        }
        if (aboutAnchor) _transform.translate(-ax, -ay, 0.0f);
    }

    if (needsSkew) {
        // Only two entries are written, so this relies on a new Mat4 being the identity. A skewX
        // of 45 degrees puts 1 in m[4] and moves the local point (0, 10) to (10, 10).
        Mat4 skew;
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        _transform.multiply(skew);
        // The anchor was left out of the translation above because the skew changes the columns it
        // must be multiplied by. The unscaled anchor is used here since the columns already
        // contain the scale.
        if (hasAnchor) {
            const float px = _anchorPointInPoints.x;
            const float py = _anchorPointInPoints.y;
            m[12] += -m[4] * py - m[0] * px;
            m[13] += -m[5] * py - m[1] * px;
        }
    }

    // Multiplied last and on the right, so it acts on the node's local points before the node's
    // own placement does.
    if (_useAdditionalTransform) _transform.multiply(_additionalTransform);

    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    AffineTransform t;
    GLToCGAffine(getNodeToParentTransform().m, &t);
    return t;
}

const Mat4& Node::getParentToNodeTransform() const {
    // The inverse has its own flag, so the inversion is paid for only when somebody asks for it.
    if (_inverseDirty) {
        // Brought up to date first: inverting a stale matrix would answer for
        // the node's previous placement.
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    AffineTransform t;
    GLToCGAffine(getParentToNodeTransform().m, &t);
    return t;
}

// Climbs to the root and puts each ancestor on the left, giving root × … × parent × node. The
// product is not cached; each call walks the whole chain.
Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

// The operands stand the other way round than in the matrix product: the node's own transform
// comes first, then its ancestors' in turn.
AffineTransform Node::getNodeToWorldAffineTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

// Inverts the complete chain on each call. To convert many points, fetch the matrix once and reuse
// it.
Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 out;
    // The fourth component is 1 so that the translation applies to the point; with 0 it would be
    // treated as a direction.
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 out;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

// The box lies in the parent's space and encloses the transformed content rectangle: a 100 by 50
// node turned by 90 degrees yields 50 by 100. Children reaching beyond the content size do not
// count.
Rect Node::getBoundingBox() const {
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

Mat4 Node::transform(const Mat4& parentTransform) const {
    return parentTransform * getNodeToParentTransform();
}

// ---------------------------------------------------------------------------
// Visiting

namespace {

// parent × local into out. Most nodes neither turn nor skew: their local
// matrix only scales and translates, and the product is three scaled columns
// of the parent and one combination of them, the same sums as the general
// product without its terms that are multiplied by zero.
void multiplyModelView(const Mat4& parent, const Mat4& local, Mat4& out) {
    const float* l = local.m;
    // The comparisons are exact, so the slightest rotation takes the general path. An unrotated
    // node has -0.0 in l[4], from the negated sine, and that still compares equal to zero.
    const bool scaleAndTranslate = l[1] == 0.0f && l[2] == 0.0f && l[3] == 0.0f && l[4] == 0.0f &&
                                   l[6] == 0.0f && l[7] == 0.0f && l[8] == 0.0f && l[9] == 0.0f &&
                                   l[11] == 0.0f && l[15] == 1.0f;
    // The short path needs an out of its own: in the scalar loop, an out that is also local would
    // overwrite l[0] in the first row, before the other rows have used it.
    if (!scaleAndTranslate || &out == &parent || &out == &local) {
        Mat4::multiply(parent, local, &out);
        return;
    }
#if defined(__SSE__)
    const __m128 p0 = _mm_loadu_ps(parent.m), p1 = _mm_loadu_ps(parent.m + 4);
    const __m128 p2 = _mm_loadu_ps(parent.m + 8), p3 = _mm_loadu_ps(parent.m + 12);
    // The translation column is the parent applied to the local position. A parent with scale 2 at
    // (100, 0) and a local position of (10, 5) give (120, 10).
    __m128 translation = _mm_mul_ps(p0, _mm_set1_ps(l[12]));
    translation = _mm_add_ps(translation, _mm_mul_ps(p1, _mm_set1_ps(l[13])));
    translation = _mm_add_ps(translation, _mm_mul_ps(p2, _mm_set1_ps(l[14])));
    translation = _mm_add_ps(translation, p3);
    _mm_storeu_ps(out.m, _mm_mul_ps(p0, _mm_set1_ps(l[0])));
    _mm_storeu_ps(out.m + 4, _mm_mul_ps(p1, _mm_set1_ps(l[5])));
    _mm_storeu_ps(out.m + 8, _mm_mul_ps(p2, _mm_set1_ps(l[10])));
    _mm_storeu_ps(out.m + 12, translation);
#else
    const Mat4 p = parent;
    for (int r = 0; r < 4; ++r) {
        out.m[r] = p.m[r] * l[0];
        out.m[4 + r] = p.m[4 + r] * l[5];
        out.m[8 + r] = p.m[8 + r] * l[10];
        out.m[12 + r] = p.m[r] * l[12] + p.m[4 + r] * l[13] + p.m[8 + r] * l[14] + p.m[12 + r];
    }
#endif
}

}  // namespace

// Brings _modelViewTransform up to date and returns the flags to pass to the children. It consumes
// the node's own update flags, so a visit calls it once and before anything reads the matrix.
uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Without a parent the fractions have nothing to refer to yet.
    if (_usingNormalizedPosition && _parent &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        const Size& size = _parent->getContentSize();
        // A parent of 400 by 200 and fractions of (0.5, 0.25) give (200, 50).
        _position.set(_normalizedPosition.x * size.width, _normalizedPosition.y * size.height);
        // Must come before _transformUpdated is read below, or the new position would not reach
        // the matrix in this visit.
        raiseTransformFlags();
        _normalizedPositionDirty = false;
    }

    // Inherited flags are kept because a moved parent outdates the matrices of its whole subtree,
    // even where no descendant changed.
    uint32_t flags = parentFlags;
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    // With neither flag set, the matrix of an earlier visit is reused and parentTransform is not
    // read. This also serves several cameras, since Scene::render puts the camera into the
    // projection, not into the model-view matrix.
    if (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY))
        multiplyModelView(parentTransform, getNodeToParentTransform(), _modelViewTransform);

    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

bool Node::isVisitableByVisitingCamera() const {
    const Camera* camera = Camera::visitingCamera;
    // Without a visiting camera the node counts as visible; otherwise one shared bit is enough. A
    // camera flag of 2 matches a mask of 3 but not a mask of 1.
    return !camera || (static_cast<unsigned short>(camera->getCameraFlag()) & _cameraMask) != 0;
}

// Asks for the members a visit reads of the child at index, if there is one:
// the node's first lines and the first lines of what a subclass adds (where
// drawing subclasses keep what their draw reads). Children of a large node lie
// all over memory; this overlaps their loading with the visits before them.
void Node::prefetchChild(std::ptrdiff_t index) const {
    // The visit asks a fixed distance ahead, so the last children of a list regularly produce an
    // index past the end.
    if (index >= _children.size()) return;
    const char* child = reinterpret_cast<const char*>(_children.at(index));
    for (std::size_t offset = 0; offset < kVisitedBytes; offset += 64) __builtin_prefetch(child + offset);
    for (std::size_t offset = 0; offset < kSubclassVisitedBytes; offset += 64) {
        // For a child that is a plain Node these addresses lie beyond the object. A prefetch is
        // only a hint and does not fault on such an address; an ordinary read here would be an
        // error.
        __builtin_prefetch(child + sizeof(Node) + offset);
    }
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Services* services = Services::getInstance();
    services->pushMatrix(Services::MatrixStackType::MODELVIEW);
    services->loadMatrix(Services::MatrixStackType::MODELVIEW, _modelViewTransform);

    // The camera test governs only this node's own draw. The children are visited either way,
    // because each has a mask of its own.
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        // The loops below rely on the order: the first stops at the first child with a z order of
        // 0 or more. With z orders -2, -1, 0 and 3, two children are drawn behind the node and two
        // in front of it.
        sortAllChildren();
        std::ptrdiff_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child || child->_localZOrder >= 0) break;
            prefetchChild(i + kPrefetchChildren);
            child->visit(renderer, _modelViewTransform, flags);
        }
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i) {
            prefetchChild(i + kPrefetchChildren);
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        }
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    services->popMatrix(Services::MatrixStackType::MODELVIEW);
}

void Node::visit() {
    Services* services = Services::getInstance();
    // Copied because the visit pushes onto and loads the same stack.
    const Mat4 top = services->getMatrix(Services::MatrixStackType::MODELVIEW);
    // The dirty flag forces new model-view matrices throughout the visited subtree, since the ones
    // kept may belong to a different starting matrix.
    visit(services->getRenderer(), top, FLAGS_TRANSFORM_DIRTY);
}

// A plain node draws nothing itself; it only places and groups its children.
void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// Uses the matrix left by the last visit; property changes made since then are not included.
void Node::draw() {
    draw(Services::getInstance()->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::updateTransform() {
    for (Node* child : _children) child->updateTransform();
}

}  // namespace ge
