#pragma once
// The process-wide registry of animations by name.
#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "sprites/Animation.h"

namespace ge {

class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    ~AnimationCache() override;

    // Stores (retains) the animation under the name, replacing an earlier one.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // The animation under the name, or null.
    Animation* getAnimation(const std::string& name) const;

protected:
    AnimationCache() = default;

private:
    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

    Map<std::string, Animation*> _animations;
};

}  // namespace ge
