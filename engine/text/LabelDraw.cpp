// Label: visiting and drawing. The letters go to the renderer as quad
// commands, one a page (and one a page for the shadow, before them), which it
// batches as it batches sprites.
#include "base/Services.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "text/QuadColour.h"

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

    Services* services = Services::getInstance();
    services->pushMatrix(Services::MatrixStackType::MODELVIEW);
    services->loadMatrix(Services::MatrixStackType::MODELVIEW, _modelViewTransform);
    if (_textSprite) {
        drawSystemFontText(renderer, flags);
    } else {
        draw(renderer, _modelViewTransform, flags);
    }
    services->popMatrix(Services::MatrixStackType::MODELVIEW);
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
    if (_batchNodes.size() == 1 && (!_textureAtlas || _textureAtlas->getTotalQuads() == 0)) return;
    GLProgramState* state = getGLProgramState();
    if (!state || !state->getGLProgram()) return;

    QuadCommand::Uniform4f uniforms[QuadCommand::MAX_UNIFORMS];
    int uniformCount = 0;
    auto addUniform = [&](GLint location, const Color4F& c) {
        uniforms[uniformCount++] = {location, {c.r, c.g, c.b, c.a}};
    };
    if (_currentLabelType == LabelType::TTF) addUniform(_uniformTextColor, _textColorF);
    if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) {
        addUniform(_uniformEffectColor, _effectColorF);
    }

    updateLetterSprites();
    // The letters of every page, each page one command, the shadow's first.
    // Neighbouring commands of one page and equal colours, of this label or
    // of the labels drawn next to it, share one draw call.
    const size_t pages = _batchNodes.size();
    const bool shadow = _shadowEnabled && _shadowBlurRadius <= 0;
    while (_letterCommands.size() < (shadow ? 2 * pages : pages)) _letterCommands.emplace_back();
    if (shadow && _shadowQuads.size() < pages) _shadowQuads.resize(pages);
    size_t next = 0;
    auto addPage = [&](size_t page, bool isShadow, const Color4B& shadowColour) {
        TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
        const ssize_t count = atlas->getTotalQuads();
        if (count <= 0) return;
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        if (isShadow) {
            std::vector<V3F_C4B_T2F_Quad>& copy = _shadowQuads[page];
            copy.assign(quads, quads + count);
            for (V3F_C4B_T2F_Quad& quad : copy) {
                quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = shadowColour;
            }
            quads = copy.data();
        }
        QuadCommand& command = _letterCommands[next++];
        command.init(_globalZOrder, atlas->getTexture()->getName(), state, _blendFunc, quads, count,
                     isShadow ? _shadowTransform : transform, uniforms, uniformCount);
        renderer->addCommand(&command);
    };
    if (shadow) {
        const Color4B colour = shadowQuadColour();
        for (size_t page = 0; page < pages; ++page) addPage(page, true, colour);
    }
    for (size_t page = 0; page < pages; ++page) addPage(page, false, Color4B());
}

// The letters' colour in the shadow: the shadow colour under the parent's
// colour, as the label's own colour is, at the shadow's share of the
// label's opacity.
Color4B Label::shadowQuadColour() const {
    Color3B parentColour = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColour = _parent->getDisplayedColor();
    auto scaled = [](uint8_t own, uint8_t parent) { return static_cast<uint8_t>(own * parent / 255.0); };
    const Color3B colour(scaled(_shadowColor.r, parentColour.r), scaled(_shadowColor.g, parentColour.g),
                         scaled(_shadowColor.b, parentColour.b));
    return quadColour(colour, static_cast<uint8_t>(_shadowOpacity * _displayedOpacity), _isOpacityModifyRGB);
}

// Letter sprites handed out write their own quads.
void Label::updateLetterSprites() {
    for (SpriteBatchNode* batchNode : _batchNodes) {
        for (Node* child : batchNode->getChildren()) {
            if (child->getTag() >= 0) child->updateTransform();
        }
    }
}

}  // namespace ge
