// Label: visiting and drawing, with the shadow pass.
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "sprites/Sprite.h"
#include "text/Label.h"

namespace ge {

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || _originalUTF8String.empty() || !isVisitableByVisitingCamera()) return;
    if (_systemFontDirty) updateFont();
    if (_contentDirty) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    if (_shadowEnabled && _shadowBlurRadius <= 0 &&
        (_shadowDirty || (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)))) {
        // The node moved by the shadow offset in its parent's space.
        Mat4 offset;  // identity
        offset.translate(_shadowOffset.width, _shadowOffset.height, 0.0f);
        _shadowTransform = parentTransform * offset * getNodeToParentTransform();
        _shadowDirty = false;
    }

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    if (_textSprite) {
        drawSystemFontText(renderer, flags);
    } else {
        draw(renderer, _modelViewTransform, flags);
    }
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Label::drawSystemFontText(Renderer* renderer, uint32_t flags) {
    if (_fontDefinition.fontFillColor != Color3B(_textColor.r, _textColor.g, _textColor.b)) updateContent();
    if (!_textSprite) return;
    if (_shadowEnabled && !_shadowNode) createShadowSpriteForSystemFont();
    if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, flags);
    _textSprite->visit(renderer, _modelViewTransform, flags);
}

void Label::createShadowSpriteForSystemFont() {
    _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    if (!_shadowNode) return;
    if (_blendFuncDirty) _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setAnchorPoint(Vec2(0.0f, 0.0f));
    _shadowNode->setColor(_shadowColor);
    _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * _displayedOpacity));
    _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    Node::addChild(_shadowNode, 0, Node::INVALID_TAG);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (flags & FLAGS_TRANSFORM_DIRTY) _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds) return;
    _customCommand.init(_globalZOrder);
    _customCommand.func = [this, transform]() { onDraw(transform); };
    renderer->addCommand(&_customCommand);
}

void Label::onDraw(const Mat4& transform) {
    if (_batchNodes.size() == 1 && (!_textureAtlas || _textureAtlas->getTotalQuads() == 0)) return;
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_currentLabelType == LabelType::TTF) {
        program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                          _textColorF.a);
    }
    if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) {
        program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                          _effectColorF.a);
    }
    if (_shadowEnabled && _shadowBlurRadius <= 0) drawShadowPass(program);

    program->setUniformsForBuiltins(transform);
    updateLetterSprites();
    drawAllBatches();
}

void Label::drawShadowPass(GLProgram* program) {
    const uint8_t savedOpacity = _displayedOpacity;
    const Color3B savedColor = _realColor;
    _displayedOpacity = static_cast<uint8_t>(_shadowOpacity * _displayedOpacity);
    Node::setColor(_shadowColor);

    program->setUniformsForBuiltins(_shadowTransform);
    updateLetterSprites();
    drawAllBatches();

    _displayedOpacity = savedOpacity;
    Node::setColor(savedColor);
}

// Letter sprites handed out write their own quads.
void Label::updateLetterSprites() {
    for (SpriteBatchNode* batchNode : _batchNodes) {
        for (Node* child : batchNode->getChildren()) {
            if (child->getTag() >= 0) child->updateTransform();
        }
    }
}

void Label::drawAllBatches() {
    for (SpriteBatchNode* batchNode : _batchNodes) batchNode->getTextureAtlas()->drawQuads();
}

}  // namespace ge
