/*
 * Builds a skeleton from registry data, steps it and draws it. initWithName fetches the two data
 * records, creates the bones parents first, copies the first frame into them, and only then
 * measures the boxes that give content size and anchor. Each update runs the animation and then
 * the top bones, from which the rest of the tree is reached. The bone dictionary, the top bone
 * list and the node children describe the same bones, so adding or removing a bone has to keep all
 * three in step.
 */
#include "armature/Armature.h"

#include <algorithm>

#include "armature/ArmatureDataManager.h"
#include "armature/ColliderDetector.h"
#include "armature/DisplayManager.h"
#include "armature/Skin.h"
#include "base/Log.h"
#include "director/Director.h"
#include "math/AffineTransform.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace armature {

namespace {

const char* const kNewArmatureName = "new_armature";

// The record is autoreleased, so whoever wants to keep it must take a reference before the pool is
// drained.
template <class T>
T* newRecord(const std::string& name) {
    auto* record = new T();
    record->name = name;
    record->autorelease();
    return record;
}

}  // namespace

Armature::Armature() = default;

Armature* Armature::create() { return create(""); }

Armature* Armature::create(const std::string& name) {
    auto* armature = new Armature();
    // A failed object has not been handed to the autorelease pool yet, so it is deleted directly.
    if (!armature->initWithName(name)) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
    auto* armature = new Armature();
    if (!armature->initWithParentBone(name, parentBone)) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

// Bones can outlive the armature if something else holds them, so their back pointers are cleared
// while the dictionary still reaches them, before the lists drop their references.
Armature::~Armature() {
    for (const auto& entry : _boneDic) {
        Bone* bone = entry.second;
        // Particle displays point at the armature without being its children.
        for (DecorativeDisplay* display : bone->getDisplayManager()->getDecorativeDisplayList()) {
            if (display->getDisplay() && display->getDisplay()->getParent() == this) display->getDisplay()->setParent(nullptr);
        }
        bone->setArmature(nullptr);
    }
    _boneDic.clear();
    _topBoneList.clear();
    if (_animation) _animation->release();
}

bool Armature::init() { return initWithName(""); }

bool Armature::initWithParentBone(const std::string& name, Bone* parentBone) {
    // Set before the bones are built, because addBone hands each of them this armature, which by
    // then should know its parent bone.
    _parentBone = parentBone;
    return initWithName(name);
}

bool Armature::initWithName(const std::string& name) {
    // Initialising again starts from nothing: old children, animation and bone links are dropped
    // before new ones are made.
    removeAllChildrenWithCleanup(true);
    if (_animation) _animation->release();
    _animation = new ArmatureAnimation();
    _animation->init(this);

    for (const auto& entry : _boneDic) entry.second->setArmature(nullptr);
    _boneDic.clear();
    _topBoneList.clear();
    _blendFunc = ge::BlendFunc::ALPHA_PREMULTIPLIED;
    setName(name);

    ArmatureDataManager* registry = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        ArmatureData* armatureData = registry->getArmatureData(name);
        AnimationData* animationData = registry->getAnimationData(name);
        if (!armatureData) {
            ge::log("Armature: no armature named \"%s\" is loaded; it has no bones", name.c_str());
            // The substitute record is not added to the registry, so a later armature of this name
            // looks it up afresh.
            armatureData = newRecord<ArmatureData>(name);
        }
        if (!animationData) {
            ge::log("Armature: no animation named \"%s\" is loaded; it has no movements", name.c_str());
            animationData = newRecord<AnimationData>(name);
        }
        _animation->setAnimationData(animationData);
        _armatureData = armatureData;

        // Movements are taken in the order they were added, not in map order, so the pose shown
        // before any playback is that of the movement added first.
        MovementData* firstMovement =
            animationData->movementNames.empty() ? nullptr : animationData->getMovement(animationData->movementNames.front());
        for (const auto& entry : armatureData->boneDataMap) {
            // The map may list a child before its parent. createBone then makes the parent on the
            // way, and when the loop gets to that parent it receives the existing bone.
            Bone* bone = createBone(entry.first);
            if (!bone || !firstMovement) continue;
            MovementBoneData* track = firstMovement->getMovementBoneData(bone->getName());
            // A bone without key frames in the first movement keeps display index -1 from
            // createBone.
            if (!track || track->frameList.empty()) continue;
            FrameData* frame = track->getFrameData(0);
            bone->getTweenData()->copy(frame);
            bone->changeDisplayWithIndex(frame->displayIndex, false);
        }
        // A step of zero time brings the bones into the copied pose; measuring before it would use
        // boxes that do not reflect that pose.
        update(0);
        updateOffsetPoint();
    } else {
        setName(kNewArmatureName);
        ArmatureData* armatureData = newRecord<ArmatureData>(kNewArmatureName);
        armatureData->init();
        _armatureData = armatureData;
        AnimationData* animationData = newRecord<AnimationData>(kNewArmatureName);
        // Unlike the substitutes above, these records are registered, under the name shared by all
        // unnamed armatures.
        registry->addArmatureData(kNewArmatureName, armatureData);
        registry->addAnimationData(kNewArmatureName, animationData);
        _animation->setAnimationData(animationData);
    }

    setGLProgramState(ge::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Recurses up the parent chain, so a bone's ancestors are in the dictionary before addBone looks
// up the parent. A name without bone data is logged and gives null.
Bone* Armature::createBone(const std::string& boneName) {
    if (Bone* existing = getBone(boneName)) return existing;

    BoneData* boneData = _armatureData ? _armatureData->getBoneData(boneName) : nullptr;
    if (!boneData) {
        ge::log("Armature: \"%s\" has no bone named \"%s\"", getName().c_str(), boneName.c_str());
        return nullptr;
    }
    // A chain of parents that comes back to the bone ends here.
    if (_bonesInCreation.count(boneName)) {
        ge::log("Armature: the bone \"%s\" of \"%s\" is its own ancestor", boneName.c_str(), getName().c_str());
        return nullptr;
    }
    _bonesInCreation.insert(boneName);

    const std::string parentName = boneData->parentName;
    // The result is not needed: if the parent could not be made, addBone finds none under that
    // name and puts the bone among the top bones.
    if (!parentName.empty()) createBone(parentName);
    Bone* bone = Bone::create(boneName);
    addBone(bone, parentName);
    bone->setBoneData(boneData);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);

    // Must be undone once the bone exists, or the name would still count as in creation if the
    // bone were removed and requested again.
    _bonesInCreation.erase(boneName);
    return bone;
}

// The bone goes either under a parent or into the top list, not both, since update starts from the
// top list and a bone in both would be stepped twice.
void Armature::addBone(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    Bone* parent = parentName.empty() ? nullptr : _boneDic.at(parentName);
    if (parent) {
        parent->addChildBone(bone);
    } else {
        _topBoneList.pushBack(bone);
    }
    bone->setArmature(this);
    _boneDic.insert(bone->getName(), bone);
    addChild(bone);
}

Bone* Armature::getBone(const std::string& name) const { return _boneDic.at(name); }

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    if (Bone* oldParent = bone->getParentBone()) {
        // The old parent's list may hold the last reference.
        ge::RefPtr<Bone> keep(bone);
        oldParent->removeChildBone(bone, false);
        bone->setParentBone(nullptr);
    }
    if (parentName.empty()) return;

    if (Bone* parent = _boneDic.at(parentName)) {
        parent->addChildBone(bone);
        // A former top bone is now reached through its parent, so it must leave the list of bones
        // that update steps directly.
        _topBoneList.eraseObject(bone);
    } else {
        _topBoneList.pushBack(bone);
    }
}

void Armature::removeBone(Bone* bone, bool recursion) {
    if (!bone) return;
    // The calls below drop the armature's references one by one, while the bone and its name are
    // still needed until the last of them.
    ge::RefPtr<Bone> keep(bone);
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    _topBoneList.eraseObject(bone);
    _boneDic.erase(bone->getName());
    removeChild(bone, true);
}

void Armature::setParentBone(Bone* parentBone) {
    _parentBone = parentBone;
    // The bones were given this armature earlier, so it is handed to them again for the new parent
    // bone to reach them.
    for (const auto& entry : _boneDic) entry.second->setArmature(this);
}

void Armature::updateOffsetPoint() {
    const ge::Rect rect = getBoundingBox();
    // The size has to be set before the anchor, because setAnchorPoint multiplies by it.
    setContentSize(rect.size);
    // A box from (-50, -10) of size 100 by 50 gives the offset (50, 10) and the anchor (0.5, 0.2).
    // An empty box leaves the anchor as it was, which avoids dividing by zero.
    _offsetPoint = ge::Vec2(-rect.origin.x, -rect.origin.y);
    if (rect.size.width != 0 && rect.size.height != 0) {
        setAnchorPoint(ge::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
    }
}

void Armature::setAnchorPoint(const ge::Vec2& point) {
    if (point.equals(_anchorPoint)) return;
    _anchorPoint = point;
    // Two versions are kept: this one has the offset taken out, the other is the plain anchor that
    // getAnchorPointInPoints reports. For the anchor (0.5, 0.2) with size 100 by 50 and offset
    // (50, 10), this is (0, 0) and the other (50, 10).
    _anchorPointInPoints = ge::Vec2(_contentSize.width * _anchorPoint.x - _offsetPoint.x,
                                    _contentSize.height * _anchorPoint.y - _offsetPoint.y);
    _realAnchorPointInPoints = ge::Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    raiseTransformFlags();
}

const ge::Mat4& Armature::getNodeToParentTransform() const {
    // Noted before the base class works on the transform. The flag then stays set until the end of
    // update, so bones can still see during their step that the armature moved.
    if (_transformDirty) _armatureTransformDirty = true;
    return ge::Node::getNodeToParentTransform();
}

void Armature::update(float dt) {
    _animation->update(dt);
    for (std::ptrdiff_t i = 0; i < _topBoneList.size(); ++i) _topBoneList.at(i)->update(dt);
    // Cleared last, after the bones have had the chance to read it.
    _armatureTransformDirty = false;
}

void Armature::onEnter() {
    ge::Node::onEnter();
    // Scheduling follows enter and exit, so the armature is not stepped by the scheduler while it
    // is outside a running scene.
    scheduleUpdate();
}

void Armature::onExit() {
    ge::Node::onExit();
    unscheduleUpdate();
}

void Armature::visit(ge::Renderer* renderer, const ge::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !isVisitableByVisitingCamera()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    ge::Director* director = ge::Director::getInstance();
    director->pushMatrix(ge::Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(ge::Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    // draw walks the children by index, so they must be in drawing order first.
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    director->popMatrix(ge::Director::MatrixStackType::MODELVIEW);
}

ge::BlendFunc Armature::skinBlendFunc(Bone* bone, Skin* skin) const {
    // The bone's own blend wins over the armature's, but ALPHA_PREMULTIPLIED on a bone counts as
    // no choice. The armature's default is in turn swapped for the non-premultiplied blend when
    // the texture's colours are not premultiplied.
    if (bone->getBlendFunc() != ge::BlendFunc::ALPHA_PREMULTIPLIED) return bone->getBlendFunc();
    if (_blendFunc == ge::BlendFunc::ALPHA_PREMULTIPLIED && skin->getTexture() &&
        !skin->getTexture()->hasPremultipliedAlpha()) {
        return ge::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
    return _blendFunc;
}

void Armature::draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) {
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) {
        ge::Node* child = _children.at(i);
        auto* bone = dynamic_cast<Bone*>(child);
        // Nodes other than bones can be attached too; they take the normal visit path.
        if (!bone) {
            child->visit(renderer, transform, flags);
            continue;
        }
        ge::Node* node = bone->getDisplayRenderNode();
        if (!node) continue;

        switch (static_cast<DisplayType>(bone->getDisplayRenderNodeType())) {
        case DisplayType::SPRITE: {
            auto* skin = static_cast<Skin*>(node);
            skin->updateTransform();
            skin->setBlendFunc(skinBlendFunc(bone, skin));
            skin->draw(renderer, transform, flags);
            break;
        }
        case DisplayType::ARMATURE:
            // Calls draw rather than visit, so the nested armature uses the transform passed in
            // and loads no matrix of its own.
            static_cast<Armature*>(node)->draw(renderer, transform, flags);
            break;
        default:
            node->visit(renderer, transform, flags);
            break;
        }
    }
}

ge::Rect Armature::getBoundingBox() const {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    ge::Rect box;
    for (ge::Node* child : _children) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) continue;
        const ge::Rect r = bone->getDisplayManager()->getBoundingBox();
        // An empty box would otherwise pull the union towards the origin. For the same reason the
        // first real box replaces the zero limits instead of being merged with them.
        if (r.equals(ge::Rect::ZERO)) continue;
        if (first) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            first = false;
        } else {
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
        // Boxes from (10, 10) to (30, 30) and from (40, 0) to (50, 10) give origin (10, 0) and
        // size 40 by 30. If no bone has a box, the default rectangle is what gets transformed
        // below.
        box.setRect(minX, minY, maxX - minX, maxY - minY);
    }
    return ge::RectApplyTransform(box, getNodeToParentTransform());
}

void Armature::drawContour() {
    // Goes through the dictionary rather than the top list, so child bones are covered without
    // recursion.
    for (const auto& entry : _boneDic) {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (!detector) continue;
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<ge::Vec2>& vertices = body->getCalculatedVertexList();
            if (vertices.empty()) continue;
            ge::DrawPrimitives::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()), true);
        }
    }
}

}  // namespace armature
