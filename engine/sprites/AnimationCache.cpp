#include "sprites/AnimationCache.h"

namespace ge {

namespace {
AnimationCache* s_sharedCache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    if (!s_sharedCache) s_sharedCache = new AnimationCache();
    return s_sharedCache;
}

void AnimationCache::destroyInstance() {
    if (!s_sharedCache) return;
    AnimationCache* cache = s_sharedCache;
    s_sharedCache = nullptr;
    cache->release();
}

AnimationCache::~AnimationCache() = default;

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) { _animations.erase(name); }

Animation* AnimationCache::getAnimation(const std::string& name) const { return _animations.at(name); }

}  // namespace ge
