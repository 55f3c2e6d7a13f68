/*
 * Keeps one lazily created, shared table from names to animations.
 */
#include "sprites/AnimationCache.h"

namespace ge {

namespace {
AnimationCache* s_sharedAnimationCache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    if (!s_sharedAnimationCache) s_sharedAnimationCache = new AnimationCache();
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() {
    if (!s_sharedAnimationCache) return;
    AnimationCache* cache = s_sharedAnimationCache;
    // Cleared before the release, so code running during destruction cannot pick up the dying
    // instance.
    s_sharedAnimationCache = nullptr;
    cache->release();
}

AnimationCache::~AnimationCache() = default;

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    // A null animation is ignored and leaves an existing entry under that name in place.
    if (animation) _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) { _animations.erase(name); }

Animation* AnimationCache::getAnimation(const std::string& name) const { return _animations.at(name); }

}  // namespace ge
