// The sprite's side of batching: dirty marking, batch membership, children
// of batched sprites and the quad written into the batch node's atlas.
#include <algorithm>

#include "renderer/TextureAtlas.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteBatchNode.h"

namespace ge {

// Marks the sprite and the sprites below it for a new quad. The flag stays set until
// updateTransform() or until the sprite leaves its batch, so setting position, then rotation, then
// scale walks the subtree once, not three times.
void Sprite::markTransformDirty() {
    if (_recursiveDirty) return;
    _recursiveDirty = true;
    setDirty(true);
    // Children need new quads too, because their corners are computed through this sprite's
    // transform to the batch.
    if (!_children.empty()) setDirtyRecursively(true);
}

// Like the setters after it, stores the value through Node first and then only marks the sprite;
// the corners are recomputed once, in updateTransform(), however many properties changed.
void Sprite::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    markTransformDirty();
}
void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markTransformDirty();
}
void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markTransformDirty();
}
void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    markTransformDirty();
}
void Sprite::setPosition(const Vec2& position) {
    Node::setPosition(position);
    markTransformDirty();
}
void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markTransformDirty();
}
void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    markTransformDirty();
}
void Sprite::setSkewX(float skewX) {
    Node::setSkewX(skewX);
    markTransformDirty();
}
void Sprite::setSkewY(float skewY) {
    Node::setSkewY(skewY);
    markTransformDirty();
}
void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    markTransformDirty();
}
// Visibility is part of the quad: updateTransform() collapses a hidden sprite's corners, and its
// sprite children follow, so a change has to mark them all.
void Sprite::setVisible(bool visible) {
    Node::setVisible(visible);
    markTransformDirty();
}
void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    markTransformDirty();
}
void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    markTransformDirty();
}
void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    markTransformDirty();
}
void Sprite::ignoreAnchorPointForPosition(bool ignore) { Node::ignoreAnchorPointForPosition(ignore); }

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        // There is no early return for a child that is already marked, as sprites further down may
        // still be unmarked.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

// Flags this sprite and its sprite ancestors below the batch node. Sorting descends from the top
// and sortAllChildren() stops at an unflagged sprite, so one unflagged ancestor would hide the
// change. The batch node's own flag is set separately, by appendChild() or reorderBatch().
void Sprite::setReorderChildDirtyRecursively() {
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite) break;
        sprite->setReorderChildDirtyRecursively();
    }
}

// Joining leaves the atlas index for the caller to set. Leaving clears the index, the atlas and
// the dirty marks, then restores the sprite's own quad positions in place of those relative to the
// batch.
void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    _batchNode = batchNode;
    if (batchNode) {
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = batchNode->getTextureAtlas();
    } else {
        _atlasIndex = INDEX_NOT_INITIALIZED;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        setOwnQuadPositions();
    }
}

// ---- children of a batched sprite -----------------------------------------

void Sprite::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    if (_batchNode) {
        // A refused child is not added at all, not even as a plain node. The test must run while
        // the child still has no parent.
        if (!_batchNode->canBatch(child)) return;
        // The quad goes to the end of the atlas for now; the next sort moves it and its subtree
        // next to this sprite.
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    if (_batchNode) {
        if (!_batchNode->canBatch(child)) return;
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, localZOrder, name);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    if (_batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        // Needed because the walk above stops below the batch node, whose flag decides whether the
        // next visit sorts.
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // The parent test keeps a sprite that belongs elsewhere from losing its slot through a call on
    // the wrong parent.
    if (_batchNode && child->getParent() == this) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode) {
        // Looping over _children is fine here, since taking sprites out of the atlas changes
        // _descendants but not this list.
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren() {
    if (!_reorderChildDirty) return;
    // takeIndex() resets orders of arrival to 0, so a stable sort is what keeps siblings of equal
    // z in place.
    std::stable_sort(_children.begin(), _children.end(), nodeComparisonLess);
    if (_batchNode) {
        // In a batch the whole subtree must be sorted before slots are numbered, so the sort goes
        // down at once.
        for (Node* child : _children) child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

// ---- the batched quad -----------------------------------------------------

void Sprite::updateTransform() {
    if (isDirty()) {
        auto* parentSprite = dynamic_cast<Sprite*>(_parent);
        // A sprite without a parent counts as placed directly in the batch, which covers sprites
        // passed to insertQuadFromSprite() without being children.
        const bool parentIsBatch = !_parent || _parent == static_cast<Node*>(_batchNode);
        if (!_visible || (!parentIsBatch && parentSprite && parentSprite->_shouldBeHidden)) {
            // All four corners coincide, so nothing is drawn while the sprite keeps its slot and
            // no other index has to move.
            _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = Vec3(0, 0, 0);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (parentIsBatch || !parentSprite) {
                _transformToBatch = getNodeToParentTransform();
            } else {
                // Uses the parent's stored matrix, so the parent must have been updated before its
                // children.
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }
            const Mat4& m = _transformToBatch;
            const float x = m.m[12], y = m.m[13];
            // The matrix is column-major: m[0] and m[1] hold the x axis, m[4] and m[5] the y axis,
            // m[12] and m[13] the translation. The minus on sr2 cancels the one in the corner
            // formulas. With offset (0, 0), size 10 by 20, scale 2 and translation (100, 50), bl
            // is (100, 50) and tr is (120, 90).
            const float cr = m.m[0], sr = m.m[1], cr2 = m.m[5], sr2 = -m.m[4];
            const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
            // Depth is the sprite's own z position; the parents' values are not added.
            const float z = _positionZ;
            _quad.bl.vertices = Vec3(x1 * cr - y1 * sr2 + x, x1 * sr + y1 * cr2 + y, z);
            _quad.br.vertices = Vec3(x2 * cr - y1 * sr2 + x, x2 * sr + y1 * cr2 + y, z);
            _quad.tr.vertices = Vec3(x2 * cr - y2 * sr2 + x, x2 * sr + y2 * cr2 + y, z);
            _quad.tl.vertices = Vec3(x1 * cr - y2 * sr2 + x, x1 * sr + y2 * cr2 + y, z);
        }
        if (_textureAtlas && _atlasIndex != INDEX_NOT_INITIALIZED) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        // Clearing this lets the next property change mark the subtree again; left set,
        // markTransformDirty() would return early.
        _recursiveDirty = false;
        setDirty(false);
    }
    // Runs after the matrix and hidden flag are current, and also for a sprite that was not dirty
    // itself.
    Node::updateTransform();
}

}  // namespace ge
