#pragma once
// A sprite display of a bone. Its transform is kept in armature space: the
// bone's world transform combined with the display's own skin transform. The
// armature draws it as a single quad command under the armature's model-view
// matrix; it is never in the scene graph.
#include <string>

#include "armature/BaseData.h"
#include "math/Mat4.h"
#include "renderer/QuadCommand.h"
#include "sprites/Sprite.h"

namespace armature {

class Armature;
class Bone;

class Skin : public ge::Sprite {
public:
    // An empty skin.
    static Skin* create();
    // A skin of the cached sprite frame; null when the cache has none.
    static Skin* createWithSpriteFrameName(const std::string& spriteFrameName);
    static Skin* create(const std::string& fileName);

    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& fileName) override;
    using ge::Sprite::initWithFile;

    // The display's transform inside the bone (position, skews, scales).
    virtual void setSkinData(const BaseData& data);
    virtual const BaseData& getSkinData() const { return _skinData; }
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    virtual const std::string& getDisplayName() const { return _displayName; }

    // The node transform becomes the bone's world transform after the skin
    // transform: the skin's transform in armature space.
    void updateArmatureTransform();
    const ge::Mat4& getSkinTransform() const { return _skinTransform; }

    // The quad in armature space (zero while invisible).
    void updateTransform() override;
    // One quad command under the current model-view matrix.
    void draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) override;
    ge::Mat4 getNodeToWorldTransform() const override;

protected:
    Skin() = default;

    BaseData _skinData;
    Bone* _bone = nullptr;
    Armature* _armature = nullptr;
    ge::Mat4 _skinTransform;
    std::string _displayName;
    ge::QuadCommand _skinQuadCommand;
};

}  // namespace armature
