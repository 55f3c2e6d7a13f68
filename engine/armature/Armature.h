#pragma once
// The scene node that shows one skeleton of the armature registry. Made by
// name, it builds its bones from the armature data of that name, shows the
// first frame of the first movement at once and plays the movements of the
// animation data of the same name through its ArmatureAnimation. It draws its
// bones itself, in one pass under its own model-view matrix: bones are node
// children only for ordering and are never visited one by one. A bone's
// display may be another armature, which the bone updates and draws.
//
// The armature keeps the armature and animation data it was built from for
// as long as it lives, so a file unloaded under it leaves it playing.
#include <set>
#include <string>

#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureData.h"
#include "armature/Bone.h"
#include "base/BlendProtocol.h"
#include "base/Map.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "scene/Node.h"

namespace armature {

class Armature : public ge::Node, public ge::BlendProtocol {
public:
    // An armature of no name: "new_armature", without bones.
    static Armature* create();
    // The armature registered under the name; a name the registry does not
    // hold gives an armature without bones (and a log line).
    static Armature* create(const std::string& name);
    // A nested armature shown by a bone of another armature.
    static Armature* create(const std::string& name, Bone* parentBone);

    ~Armature() override;

    bool init() override;
    virtual bool initWithName(const std::string& name);
    virtual bool initWithParentBone(const std::string& name, Bone* parentBone);

    // Adds the bone under the parent of that name (a top bone when there is
    // none) and as a node child of the armature.
    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);

    void setBlendFunc(const ge::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const ge::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Content size and anchor from the bones' boxes, so that the position is
    // the skeleton's origin while the content box covers the drawn bones.
    virtual void updateOffsetPoint();
    virtual const ge::Vec2& getOffsetPoints() const { return _offsetPoint; }

    virtual void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }

    // Draws every current collider polygon.
    virtual void drawContour();

    virtual void setArmatureData(ArmatureData* armatureData) { _armatureData = armatureData; }
    virtual ArmatureData* getArmatureData() const { return _armatureData.get(); }
    // The bone of another armature that shows this one; every bone learns it.
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return _parentBone; }
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(ge::Node* batchNode) { _batchNode = batchNode; }
    virtual ge::Node* getBatchNode() const { return _batchNode; }

    // The bone of that name, made (after its parent) when missing.
    Bone* createBone(const std::string& boneName);
    const ge::Map<std::string, Bone*>& getBoneDictionary() const { return _boneDic; }
    const ge::Vector<Bone*>& getTopBoneList() const { return _topBoneList; }

    void setAnchorPoint(const ge::Vec2& point) override;
    const ge::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }
    void onEnter() override;
    void onExit() override;
    void draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) override;
    void visit(ge::Renderer* renderer, const ge::Mat4& parentTransform, uint32_t parentFlags) override;
    using ge::Node::draw;
    using ge::Node::visit;
    // The union of the bones' boxes, in the parent's space.
    ge::Rect getBoundingBox() const override;
    // The animation, then every bone after its parent.
    void update(float dt) override;
    const ge::Mat4& getNodeToParentTransform() const override;

protected:
    Armature();

private:
    // The blend a sprite display draws with.
    ge::BlendFunc skinBlendFunc(Bone* bone, class Skin* skin) const;

    ge::RefPtr<ArmatureData> _armatureData;
    ge::Node* _batchNode = nullptr;
    Bone* _parentBone = nullptr;
    float _version = 0.0f;
    mutable bool _armatureTransformDirty = true;
    ge::Map<std::string, Bone*> _boneDic;
    ge::Vector<Bone*> _topBoneList;
    ge::BlendFunc _blendFunc = ge::BlendFunc::ALPHA_PREMULTIPLIED;
    ge::Vec2 _offsetPoint;
    ge::Vec2 _realAnchorPointInPoints;
    ArmatureAnimation* _animation = nullptr;
    // Bones whose parents are being made (a guard against parent cycles).
    std::set<std::string> _bonesInCreation;
};

}  // namespace armature
