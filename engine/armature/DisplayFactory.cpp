/*
 * Turns each entry of a bone's display data into a node held by its decorative display, and later
 * refreshes whichever node the bone currently shows. Creation branches on the data's type; the
 * refresh branches on the bone's render node type, then moves the collider along with the node.
 * Since the nodes sit outside the scene graph, the refresh is what carries the bone's transform
 * and the time step to them.
 */
#include "armature/DisplayFactory.h"

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "armature/ColliderDetector.h"
#include "armature/DataReaderHelper.h"
#include "armature/DecorativeDisplay.h"
#include "armature/DisplayManager.h"
#include "armature/Skin.h"
#include "armature/TransformHelper.h"
#include "base/Log.h"
#include "math/AffineTransform.h"
#include "particles/ParticleSystemQuad.h"

namespace armature {

namespace {

// The name without its last extension.
std::string withoutExtension(const std::string& name) {
    // Only the last dot counts: "hand.v2.psd" gives "hand.v2", and a name without a dot comes back
    // whole.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

void DisplayFactory::createDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    switch (static_cast<DisplayType>(decoDisplay->getDisplayData()->displayType)) {
    case DisplayType::SPRITE:
        createSpriteDisplay(bone, decoDisplay);
        break;
    case DisplayType::ARMATURE:
        createArmatureDisplay(bone, decoDisplay);
        break;
    case DisplayType::PARTICLE:
        createParticleDisplay(bone, decoDisplay);
        break;
    default:
        break;
    }
}

void DisplayFactory::createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    auto* displayData = static_cast<SpriteDisplayData*>(decoDisplay->getDisplayData());
    const std::string frameName = withoutExtension(displayData->displayName);

    // The frame is looked up as a .png whatever extension the data names, so "hand.psd" asks for
    // "hand.png"; an empty name makes an empty skin instead of a lookup for ".png".
    Skin* skin = frameName.empty() ? Skin::create() : Skin::createWithSpriteFrameName(frameName + ".png");
    // Stored even when null, so the entry keeps its place in the list and shows nothing when
    // selected.
    decoDisplay->setDisplay(skin);
    if (!skin) {
        ge::log("DisplayFactory: no sprite frame \"%s.png\" for bone \"%s\"", frameName.c_str(),
                bone->getName().c_str());
        return;
    }

    // The bone and the anchor must be in place before setSkinData, which captures the node's
    // transform and at once combines it with the bone's.
    skin->setBone(bone);
    initSpriteDisplay(bone, decoDisplay, displayData->displayName, skin);

    if (Armature* armature = bone->getArmature()) {
        ArmatureData* armatureData = armature->getArmatureData();
        // Data older than VERSION_COMBINED takes the skin pose from the bone data rather than from
        // the display entry.
        if (armatureData && armatureData->dataVersion >= DataReaderHelper::VERSION_COMBINED) {
            skin->setSkinData(displayData->skinData);
        } else {
            skin->setSkinData(*bone->getBoneData());
        }
    }
}

void DisplayFactory::initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                       Skin* skin) {
    TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(withoutExtension(displayName));
    if (!textureData) return;

    skin->setAnchorPoint(ge::Vec2(textureData->pivotX, textureData->pivotY));
    if (!textureData->contourDataList.empty()) {
        ColliderDetector* detector = ColliderDetector::create(bone);
        detector->addContourDataList(textureData->contourDataList);
        decoDisplay->setColliderDetector(detector);
    }
}

void DisplayFactory::createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    decoDisplay->setDisplay(Armature::create(decoDisplay->getDisplayData()->displayName, bone));
}

void DisplayFactory::createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    const std::string& file = decoDisplay->getDisplayData()->displayName;
    ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::create(file);
    if (!system) {
        ge::log("DisplayFactory: the particle system \"%s\" of bone \"%s\" cannot be loaded", file.c_str(),
                bone->getName().c_str());
        return;
    }
    // Driven by the bone, never scheduled; placed relative to the armature
    // without being its child.
    system->removeFromParentAndCleanup(true);
    system->cleanup();
    if (Armature* armature = bone->getArmature()) system->setParent(armature);
    decoDisplay->setDisplay(system);
}

void DisplayFactory::updateDisplay(Bone* bone, float dt, bool dirty) {
    ge::Node* display = bone->getDisplayRenderNode();
    if (!display) return;

    switch (static_cast<DisplayType>(bone->getDisplayRenderNodeType())) {
    case DisplayType::SPRITE:
        // A sprite's placement follows the bone alone, so a clean bone leaves nothing to refresh,
        // the collider included.
        if (!dirty) return;
        static_cast<Skin*>(display)->updateArmatureTransform();
        break;
    case DisplayType::ARMATURE: {
        auto* child = static_cast<Armature*>(display);
        // A nested armature runs its own animation, so it advances on every call, dirty or not.
        child->sortAllChildren();
        child->update(dt);
        break;
    }
    case DisplayType::PARTICLE:
        updateParticleDisplay(bone, display, dt);
        break;
    default: {
        const ge::Mat4 transform = bone->getNodeToArmatureTransform();
        display->setAdditionalTransform(&transform);
        break;
    }
    }

    if (!dirty) return;
    DecorativeDisplay* decoDisplay = bone->getDisplayManager()->getCurrentDecorativeDisplay();
    ColliderDetector* detector = decoDisplay ? decoDisplay->getColliderDetector() : nullptr;
    if (!detector) return;
    // The collider's origin is the anchor point, not the node's corner: with no rotation or scale,
    // a translation of (10, 20) and an anchor of (8, 4) points give (18, 24). The matrix is a
    // copy, so the node keeps its own translation.
    ge::Mat4 t = display->getNodeToParentTransform();
    const ge::Vec2 anchor = ge::PointApplyTransform(display->getAnchorPointInPoints(), t);
    t.m[12] = anchor.x;
    t.m[13] = anchor.y;
    Armature* armature = bone->getArmature();
    detector->updateTransform(armature ? ge::TransformConcat(armature->getNodeToParentTransform(), t) : t);
}

void DisplayFactory::updateParticleDisplay(Bone* bone, ge::Node* display, float dt) {
    auto* system = static_cast<ge::ParticleSystem*>(display);
    BaseData node;
    TransformHelper::matrixToNode(bone->getNodeToArmatureTransform(), node);
    system->setPosition(ge::Vec2(node.x, node.y));
    system->setScaleX(node.scaleX);
    system->setScaleY(node.scaleY);
    // The system is not scheduled, so this call is what moves its particles on.
    system->update(dt);
}

}  // namespace armature
