/*
 * Turns the current key-frame values into a bone's world transform, frame by frame. update merges
 * tween data, rest pose, node transform and parent, converts the result to a matrix, refreshes the
 * display and then descends to the child bones, which read this bone's matrix, world info and
 * dirty flag. A bone has to go through initWithName before use, since that creates the tween,
 * display manager and records the other methods dereference. Child bones are retained but point
 * back with a plain pointer, so removal and destruction reset it.
 */
#include "armature/Bone.h"

#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/DataReaderHelper.h"
#include "armature/DecorativeDisplay.h"
#include "armature/DisplayFactory.h"
#include "armature/DisplayManager.h"
#include "armature/TransformHelper.h"
#include "armature/Tween.h"
#include "math/AffineTransform.h"
#include "math/MathBase.h"

namespace armature {

Bone::Bone() = default;

Bone* Bone::create() { return create(""); }

Bone* Bone::create(const std::string& name) {
    auto* bone = new Bone();
    if (!bone->initWithName(name)) {
        delete bone;
        return nullptr;
    }
    bone->autorelease();
    return bone;
}

Bone::~Bone() {
    // A nested armature may outlive the bone that showed it.
    for (DecorativeDisplay* display : _displayManager->getDecorativeDisplayList()) {
        auto* nested = dynamic_cast<Armature*>(display->getDisplay());
        if (nested && nested->getParentBone() == this) nested->setParentBone(nullptr);
    }
    // Children can outlive this list when something else retains them, and their plain parent
    // pointer must not dangle. One that has since got another parent is left alone.
    for (Bone* child : _childBones) {
        if (child->_parentBone == this) child->_parentBone = nullptr;
    }
}

bool Bone::init() { return initWithName(""); }

bool Bone::initWithName(const std::string& name) {
    setName(name);
    // RefPtr takes its own reference, so the one from new is given back and the RefPtr is the only
    // owner.
    _tweenData = ge::RefPtr<FrameData>(new FrameData());
    _tweenData->release();
    _tween = Tween::create(this);
    _displayManager = DisplayManager::create(this);
    _worldInfo = ge::RefPtr<BaseData>(new BaseData());
    _worldInfo->release();
    auto* boneData = new BoneData();
    // A default record keeps _boneData usable until setBoneData brings a real one; setBoneData
    // ignores null, so it stays non-null.
    _boneData = boneData;
    boneData->release();
    return true;
}

void Bone::setBoneData(BoneData* boneData) {
    if (!boneData) return;
    if (_boneData.get() != boneData) _boneData = boneData;
    setName(_boneData->name);
    storeLocalZOrder(_boneData->zOrder);
    _displayManager->initDisplayList(boneData);
}

void Bone::setArmature(Armature* armature) {
    _armature = armature;
    if (_armature) {
        _tween->setAnimation(_armature->getAnimation());
        _dataVersion = _armature->getArmatureData() ? _armature->getArmatureData()->dataVersion : 0.0f;
        // Set only along with a non-null _armature, which lets update use _armature unchecked
        // whenever this pointer is set.
        _armatureParentBone = _armature->getParentBone();
    } else {
        _armatureParentBone = nullptr;
        _tween->setAnimation(nullptr);
    }
}

void Bone::setChildArmature(Armature* childArmature) {
    if (_childArmature.get() == childArmature) return;
    // The back link is cut first, because the assignment may drop the last reference.
    if (!childArmature && _childArmature) _childArmature->setParentBone(nullptr);
    _childArmature = childArmature;
}

ColliderDetector* Bone::getColliderDetector() const {
    DecorativeDisplay* display = _displayManager->getCurrentDecorativeDisplay();
    return display ? display->getColliderDetector() : nullptr;
}

void Bone::setBlendFunc(const ge::BlendFunc& blendFunc) {
    if (_blendFunc != blendFunc) {
        _blendFunc = blendFunc;
        _blendDirty = true;
    }
}

void Bone::update(float delta) {
    if (_parentBone) _boneTransformDirty = _boneTransformDirty || _parentBone->isTransformDirty();
    if (_armatureParentBone && !_boneTransformDirty) _boneTransformDirty = _armatureParentBone->isTransformDirty();

    if (_boneTransformDirty) {
        BaseData& world = *_worldInfo;
        world.copy(_tweenData.get());
        if (_dataVersion >= DataReaderHelper::VERSION_COMBINED) {
            TransformHelper::nodeConcat(world, *_boneData);
            // An unscaled axis is 1 in both records; taking 1 off keeps the pair from counting it
            // twice.
            world.scaleX -= 1;
            world.scaleY -= 1;
        }

        world.x += getPositionX();
        world.y += getPositionY();
        world.scaleX *= getScaleX();
        world.scaleY *= getScaleY();
        // Node rotations are in degrees and enter the two skews with opposite signs: 90 on both
        // adds about 1.571 to skewX and takes it from skewY.
        world.skewX += getSkewX() + getRotationSkewX() * ge::kDegreesToRadians;
        world.skewY += getSkewY() - getRotationSkewY() * ge::kDegreesToRadians;

        if (_parentBone) {
            combineParentTransform(_parentBone);
        } else if (_armatureParentBone) {
            combineParentTransform(_armatureParentBone);
        }

        TransformHelper::nodeToMatrix(world, _worldTransform);
        if (_armatureParentBone) {
            _worldTransform = ge::TransformConcat(_worldTransform, _armature->getNodeToParentTransform());
        }
    }

    // Runs on clean frames too; the last argument tells whether the transform changed.
    DisplayFactory::updateDisplay(this, delta,
                                  _boneTransformDirty || (_armature && _armature->getArmatureTransformDirty()));

    for (std::ptrdiff_t i = 0; i < _childBones.size(); ++i) _childBones.at(i)->update(delta);

    // Cleared last: the children just updated read this flag through isTransformDirty to learn
    // that their parent moved.
    _boneTransformDirty = false;
}

void Bone::combineParentTransform(Bone* parent) {
    BaseData& world = *_worldInfo;
    const BaseData& parentInfo = *parent->getWorldInfo();
    const ge::Mat4& m = parent->_worldTransform;
    // Both are saved because world.x is overwritten before y is computed. With a parent matrix
    // that scales by 2 and a parent at 100, 50, the offset 10, 5 becomes 10 * 2 + 100 = 120 and 5
    // * 2 + 50 = 60.
    const float x = world.x;
    const float y = world.y;
    world.x = x * m.m[0] + y * m.m[4] + parentInfo.x;
    world.y = x * m.m[1] + y * m.m[5] + parentInfo.y;
    world.scaleX *= parentInfo.scaleX;
    world.scaleY *= parentInfo.scaleY;
    world.skewX += parentInfo.skewX;
    world.skewY += parentInfo.skewY;
}

void Bone::updateZOrder() {
    if (_dataVersion >= DataReaderHelper::VERSION_COMBINED) {
        setLocalZOrder(_tweenData->zOrder + _boneData->zOrder);
    } else {
        setLocalZOrder(_tweenData->zOrder);
    }
}

void Bone::setLocalZOrder(int localZOrder) {
    if (_localZOrder != localZOrder) ge::Node::setLocalZOrder(localZOrder);
}

ge::Mat4 Bone::getNodeToWorldTransform() const {
    if (!_armature) return _worldTransform;
    return ge::TransformConcat(_armature->getNodeToWorldTransform(), _worldTransform);
}

void Bone::updateDisplayedOpacity(uint8_t parentOpacity) {
    _realOpacity = 255;
    ge::Node::updateDisplayedOpacity(parentOpacity);
}

void Bone::updateDisplayedColor(const ge::Color3B& parentColor) {
    _realColor = ge::Color3B(255, 255, 255);
    ge::Node::updateDisplayedColor(parentColor);
}

void Bone::updateColor() {
    ge::Node* display = _displayManager ? _displayManager->getDisplayRenderNode() : nullptr;
    if (!display) return;
    const FrameData& tween = *_tweenData;
    // Integer arithmetic that drops the fraction: displayed 200 with tween 128 gives 25600 / 255 =
    // 100, and a tween of 255 leaves the colour as it is.
    display->setColor(ge::Color3B(static_cast<uint8_t>(_displayedColor.r * tween.r / 255),
                                  static_cast<uint8_t>(_displayedColor.g * tween.g / 255),
                                  static_cast<uint8_t>(_displayedColor.b * tween.b / 255)));
    display->setOpacity(static_cast<uint8_t>(_displayedOpacity * tween.a / 255));
}

void Bone::addChildBone(Bone* child) {
    if (!child || _childBones.contains(child)) return;
    if (_childBones.empty()) _childBones.reserve(4);
    _childBones.pushBack(child);
    child->setParentBone(this);
}

void Bone::removeChildBone(Bone* child, bool recursion) {
    if (!child || !_childBones.contains(child)) return;
    if (recursion) {
        // A copy, since each call below erases from the child's own list.
        const ge::Vector<Bone*> grandChildren = child->_childBones;
        for (Bone* grandChild : grandChildren) child->removeChildBone(grandChild, recursion);
    }
    child->setParentBone(nullptr);
    child->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
    // Erased last, as the list may hold the only reference to the child.
    _childBones.eraseObject(child);
}

void Bone::removeFromParent(bool recursion) {
    // This may delete the bone when its parent held the last reference, so nothing follows it.
    if (_parentBone) _parentBone->removeChildBone(this, recursion);
}

ge::Node* Bone::getDisplayRenderNode() const { return _displayManager->getDisplayRenderNode(); }

int Bone::getDisplayRenderNodeType() const { return _displayManager->getDisplayRenderNodeType(); }

void Bone::changeDisplayWithIndex(int index, bool force) { _displayManager->changeDisplayWithIndex(index, force); }

}  // namespace armature
