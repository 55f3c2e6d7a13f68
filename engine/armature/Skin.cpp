/*
 * Positions and draws a sprite that follows a bone without being its child in the scene.
 * setSkinData captures the fixed local transform, updateArmatureTransform combines it with the
 * bone's current one, updateTransform turns the result into quad corners, and draw submits that
 * quad. Each step reads what the one before left, so a moved bone shows only after the middle two
 * have run again.
 */
#include "armature/Skin.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "director/Director.h"
#include "math/AffineTransform.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "sprites/SpriteFrameCache.h"

namespace armature {

namespace {
constexpr float kRadiansToDegrees = 57.29578f;
}

Skin* Skin::create() {
    auto* skin = new Skin();
    if (!skin->init()) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

Skin* Skin::createWithSpriteFrameName(const std::string& spriteFrameName) {
    auto* skin = new Skin();
    if (!skin->initWithSpriteFrameName(spriteFrameName)) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

Skin* Skin::create(const std::string& fileName) {
    auto* skin = new Skin();
    if (!skin->initWithFile(fileName)) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

bool Skin::initWithSpriteFrameName(const std::string& spriteFrameName) {
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    // A missing frame short-circuits to false; the name is recorded either way.
    const bool ok = frame && initWithSpriteFrame(frame);
    _displayName = spriteFrameName;
    return ok;
}

bool Skin::initWithFile(const std::string& fileName) {
    const bool ok = ge::Sprite::initWithFile(fileName);
    _displayName = fileName;
    return ok;
}

void Skin::setSkinData(const BaseData& data) {
    _skinData.copy(&data);
    setScaleX(_skinData.scaleX);
    setScaleY(_skinData.scaleY);
    // Skews are held in radians and set in degrees, with Y negated: 0.5 in both gives about 28.65
    // for X and -28.65 for Y.
    setRotationSkewX(_skinData.skewX * kRadiansToDegrees);
    setRotationSkewY(_skinData.skewY * -kRadiansToDegrees);
    setPosition(ge::Vec2(_skinData.x, _skinData.y));
    // Captured before updateArmatureTransform replaces the node's transform with the combined one;
    // taken afterwards, it would already include the bone.
    _skinTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::setBone(Bone* bone) {
    _bone = bone;
    if (Armature* armature = _bone ? _bone->getArmature() : nullptr) _armature = armature;
}

void Skin::updateArmatureTransform() {
    const ge::Mat4 boneTransform = _bone ? _bone->getNodeToArmatureTransform() : ge::Mat4();
    setNodeToParentTransform(ge::TransformConcat(boneTransform, _skinTransform));
}

void Skin::updateTransform() {
    if (!isVisible()) {
        // Collapsing the corners to one point leaves a quad with no area, so nothing shows.
        _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = ge::Vec3(0, 0, 0);
    } else {
        const ge::Mat4& t = getNodeToParentTransform();
        const float* m = t.m;
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        const float z = _positionZ;
        // Applies the 2D part of the matrix: scale 2 and translation (10, 5) take (3, 4) to (16,
        // 13).
        auto at = [m, z](float x, float y) { return ge::Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], z); };
        _quad.bl.vertices = at(x1, y1);
        _quad.br.vertices = at(x2, y1);
        _quad.tl.vertices = at(x1, y2);
        _quad.tr.vertices = at(x2, y2);
    }
    if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _textureAtlas->getTotalQuads());
}

void Skin::draw(ge::Renderer* renderer, const ge::Mat4& /*transform*/, uint32_t /*flags*/) {
    if (!_texture) return;
    // The corners are already in armature space, so the matrix on the stack is used and the
    // transform argument ignored.
    const ge::Mat4& modelView = ge::Director::getInstance()->getMatrix(ge::Director::MatrixStackType::MODELVIEW);
    _skinQuadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, &_quad, 1, modelView);
    renderer->addCommand(&_skinQuadCommand);
}

ge::Mat4 Skin::getNodeToWorldTransform() const {
    // The skin has no scene parent to climb through, so the armature's world transform is applied
    // here.
    const ge::Mat4 armatureTransform = _armature ? _armature->getNodeToWorldTransform() : ge::Mat4();
    return ge::TransformConcat(armatureTransform, getNodeToParentTransform());
}

}  // namespace armature
