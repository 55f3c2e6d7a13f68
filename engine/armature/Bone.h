#pragma once
// One bone of an armature. It is a node child of its armature only for
// ordering (the armature draws its bones itself); the bone hierarchy is kept
// apart: a bone holds its child bones in a list of its own and a weak pointer
// to its parent bone. Every frame its tween writes the key-frame values into
// the tween data; update combines them with the rest pose, the bone node's
// own transform and the parent bone into the world transform (the bone's
// transform in armature space) and refreshes the display.
#include <string>

#include "armature/BoneData.h"
#include "armature/FrameData.h"
#include "base/RefPtr.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "scene/Node.h"

namespace armature {

class Armature;
class ColliderDetector;
class DisplayManager;
class Tween;

class Bone : public ge::Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);

    ~Bone() override;

    bool init() override;
    virtual bool initWithName(const std::string& name);

    virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneTransformDirty; }
    // The world transform: the bone in its armature's space.
    virtual ge::Mat4 getNodeToArmatureTransform() const { return _worldTransform; }
    // The current display's collider detector, or null.
    virtual ColliderDetector* getColliderDetector() const;

    // Takes the record (retained), its name and z order, and builds the
    // display list from it.
    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData.get(); }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return _childArmature.get(); }
    virtual DisplayManager* getDisplayManager() const { return _displayManager.get(); }

    // When set, a movement without frames for this bone leaves its display
    // and tween alone.
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }

    virtual void setBlendFunc(const ge::BlendFunc& blendFunc);
    virtual const ge::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }

    virtual FrameData* getTweenData() const { return _tweenData.get(); }
    virtual BaseData* getWorldInfo() const { return _worldInfo.get(); }

    // Appends the child (retained) once and becomes its parent bone.
    void addChildBone(Bone* child);
    // Removes the child (with its own children when recursive): it loses its
    // parent bone and its display.
    void removeChildBone(Bone* child, bool recursion);
    void removeFromParent(bool recursion);
    using ge::Node::removeFromParent;
    const ge::Vector<Bone*>& getChildBones() const { return _childBones; }
    void setParentBone(Bone* parent) { _parentBone = parent; }
    Bone* getParentBone() const { return _parentBone; }
    Tween* getTween() const { return _tween.get(); }

    // The armature's z order for the bone: the tween data's z order, plus the
    // rest z order from data version 0.3 on.
    void updateZOrder();
    // Position and scales from the parent's transform, skews added.
    void combineParentTransform(Bone* parent);

    ge::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const;
    void changeDisplayWithIndex(int index, bool force);

    // Only reorders when the value changes.
    void setLocalZOrder(int localZOrder) override;
    void update(float delta) override;
    // The armature's world transform after the bone's.
    ge::Mat4 getNodeToWorldTransform() const override;
    // The bone's own colour is white: it shows its armature's colour.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const ge::Color3B& parentColor) override;
    // The display's colour: displayed colour x tween colour.
    void updateColor() override;

protected:
    Bone();

    ge::RefPtr<BoneData> _boneData;
    Armature* _armature = nullptr;
    ge::RefPtr<Armature> _childArmature;
    ge::RefPtr<DisplayManager> _displayManager;
    bool _ignoreMovementBoneData = false;
    ge::BlendFunc _blendFunc = ge::BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendDirty = false;
    ge::RefPtr<Tween> _tween;
    ge::RefPtr<FrameData> _tweenData;
    Bone* _parentBone = nullptr;
    bool _boneTransformDirty = true;
    ge::Mat4 _worldTransform;
    ge::RefPtr<BaseData> _worldInfo;
    Bone* _armatureParentBone = nullptr;
    float _dataVersion = 0.0f;
    ge::Vector<Bone*> _childBones;
};

}  // namespace armature
