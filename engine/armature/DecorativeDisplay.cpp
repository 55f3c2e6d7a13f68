/*
 * Creates autoreleased display entries. Their constructor, destructor and collider setter are
 * defined here because the header only forward-declares ColliderDetector, whose full type
 * releasing the reference needs.
 */
#include "armature/DecorativeDisplay.h"

#include "armature/ColliderDetector.h"

namespace armature {

DecorativeDisplay* DecorativeDisplay::create() {
    auto* display = new DecorativeDisplay();
    display->init();
    display->autorelease();
    return display;
}

DecorativeDisplay::DecorativeDisplay() = default;
DecorativeDisplay::~DecorativeDisplay() = default;

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) { _colliderDetector = detector; }

}  // namespace armature
