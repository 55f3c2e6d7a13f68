/*
 * Keeps a bone's prepared displays and swaps which one is shown. init builds them all up front
 * through DisplayFactory; afterwards changeDisplayWithIndex picks an entry and
 * setCurrentDecorativeDisplay does the swap, handing over the active collider, the bone's child
 * armature link and the retained render node. The visibility flag belongs to the manager, so it
 * outlasts a swap.
 */
#include "armature/DisplayManager.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "armature/ColliderDetector.h"
#include "armature/DisplayFactory.h"
#include "base/Log.h"
#include "particles/ParticleSystemQuad.h"

namespace armature {

DisplayManager* DisplayManager::create(Bone* bone) {
    auto* manager = new DisplayManager();
    if (!manager->init(bone)) {
        delete manager;
        return nullptr;
    }
    manager->autorelease();
    return manager;
}

DisplayManager::~DisplayManager() {
    // Clearing the list cannot free the render node, because the manager holds a separate
    // reference that is released below.
    _decoDisplayList.clear();
    if (_displayRenderNode) {
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
    }
}

bool DisplayManager::init(Bone* bone) {
    // Set first, since initDisplayList passes the bone to the factory.
    _bone = bone;
    initDisplayList(bone->getBoneData());
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData) {
    _decoDisplayList.clear();
    if (!boneData) return;
    for (DisplayData* displayData : boneData->displayDataList) {
        DecorativeDisplay* decoDisplay = DecorativeDisplay::create();
        decoDisplay->setDisplayData(displayData);
        DisplayFactory::createDisplay(_bone, decoDisplay);
        // Added even if the factory made no node, so list indexes match those of the display data.
        _decoDisplayList.pushBack(decoDisplay);
    }
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const {
    if (index < 0 || index >= _decoDisplayList.size()) return nullptr;
    return _decoDisplayList.at(index);
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    _forceChangeDisplay = force;
    if (_displayIndex == index) return;
    // An out-of-range index is stored too, so repeating it returns above and does not log again.
    _displayIndex = index;

    if (index >= _decoDisplayList.size()) {
        ge::log("DisplayManager: bone \"%s\" has no display %d (%d displays); it shows nothing",
                _bone ? _bone->getName().c_str() : "", index, static_cast<int>(_decoDisplayList.size()));
    }
    if (index < 0 || index >= _decoDisplayList.size()) {
        if (_displayRenderNode) {
            _displayRenderNode->removeFromParentAndCleanup(true);
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    setCurrentDecorativeDisplay(_decoDisplayList.at(index));
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay) {
    // The old collider goes off before the new one comes on, so passing the current display again
    // leaves its collider active.
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector()) {
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    }
    _currentDecoDisplay = decoDisplay;
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector()) {
        _currentDecoDisplay->getColliderDetector()->setActive(true);
    }

    ge::Node* displayRenderNode = _currentDecoDisplay ? _currentDecoDisplay->getDisplay() : nullptr;
    if (_displayRenderNode) {
        // The old link is cleared before the new node is examined; done later, it would wipe the
        // link to a new child armature.
        if (dynamic_cast<Armature*>(_displayRenderNode)) _bone->setChildArmature(nullptr);
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
    }

    _displayRenderNode = displayRenderNode;
    if (!_displayRenderNode) {
        _displayType = static_cast<int>(DisplayType::NONE);
        return;
    }

    if (auto* armature = dynamic_cast<Armature*>(_displayRenderNode)) {
        _bone->setChildArmature(armature);
        armature->setParentBone(_bone);
    } else if (auto* particles = dynamic_cast<ge::ParticleSystemQuad*>(_displayRenderNode)) {
        // A particle system starts over each time it becomes current.
        particles->resetSystem();
    }

    _displayRenderNode->setColor(_bone->getDisplayedColor());
    _displayRenderNode->setOpacity(_bone->getDisplayedOpacity());
    // Balanced by the release on the next swap or in the destructor.
    _displayRenderNode->retain();
    _displayRenderNode->setVisible(_visible);
    _displayType = _currentDecoDisplay->getDisplayData()->displayType;
}

void DisplayManager::setVisible(bool visible) {
    if (!_displayRenderNode) return;
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

ge::Rect DisplayManager::getBoundingBox() const {
    if (!_displayRenderNode) return ge::Rect();
    return _displayRenderNode->getBoundingBox();
}

bool DisplayManager::containPoint(const ge::Vec2& point) const {
    // While the index is negative no point hits, even if a display was made current directly
    // through setCurrentDecorativeDisplay.
    if (!_visible || _displayIndex < 0 || !_displayRenderNode) return false;
    if (_currentDecoDisplay->getDisplayData()->displayType != static_cast<int>(DisplayType::SPRITE)) return false;
    // The child with tag 0 when the sprite has one, else the sprite itself.
    ge::Node* sprite = _displayRenderNode->getChildByTag(0);
    if (!sprite) sprite = _displayRenderNode;
    const ge::Vec2 local = sprite->convertToNodeSpace(point);
    const ge::Size& size = sprite->getContentSize();
    // The test runs in the sprite's own space, so its rotation and scale are already undone: for a
    // 40 by 20 sprite, local (39, 5) hits and (41, 5) misses.
    return ge::Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool DisplayManager::containPoint(float x, float y) const { return containPoint(ge::Vec2(x, y)); }

}  // namespace armature
