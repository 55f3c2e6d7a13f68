#include "scenes/GaussianBlurMask.h"

#include <new>

#include "director/Director.h"
#include "base/Log.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "sprites/RenderTexture.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "scenes/BaseScene.h"
#include "sprites/Sprite.h"
#include "ui/Autoreleased.h"

namespace {

// The incremental Gaussian: each tap's weight comes from the previous one by
// two multiplications. The define picks taps per side (n) and direction.
const char* const kBlurFragment = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform float sigma;
uniform float blurSize;

const float pi = 3.14159265;

#if defined(VERTICAL_BLUR_9)
const float numBlurPixelsPerSide = 4.0;
const vec2 blurMultiplyVec = vec2(0.0, 1.0);
#elif defined(HORIZONTAL_BLUR_9)
const float numBlurPixelsPerSide = 4.0;
const vec2 blurMultiplyVec = vec2(1.0, 0.0);
#elif defined(VERTICAL_BLUR_7)
const float numBlurPixelsPerSide = 3.0;
const vec2 blurMultiplyVec = vec2(0.0, 1.0);
#elif defined(HORIZONTAL_BLUR_7)
const float numBlurPixelsPerSide = 3.0;
const vec2 blurMultiplyVec = vec2(1.0, 0.0);
#elif defined(VERTICAL_BLUR_5)
const float numBlurPixelsPerSide = 2.0;
const vec2 blurMultiplyVec = vec2(0.0, 1.0);
#elif defined(HORIZONTAL_BLUR_5)
const float numBlurPixelsPerSide = 2.0;
const vec2 blurMultiplyVec = vec2(1.0, 0.0);
#else
const float numBlurPixelsPerSide = 0.0;
const vec2 blurMultiplyVec = vec2(0.0, 0.0);
#endif

void main()
{
    vec3 incrementalGaussian;
    incrementalGaussian.x = 1.0 / (sqrt(2.0 * pi) * sigma);
    incrementalGaussian.y = exp(-0.5 / (sigma * sigma));
    incrementalGaussian.z = incrementalGaussian.y * incrementalGaussian.y;

    vec4 avgValue = texture2D(GE_Texture0, v_texCoord) * incrementalGaussian.x;
    float coefficientSum = incrementalGaussian.x;
    incrementalGaussian.xy *= incrementalGaussian.yz;

    for (float i = 1.0; i <= numBlurPixelsPerSide; i++) {
        avgValue += texture2D(GE_Texture0, v_texCoord - i * blurSize * blurMultiplyVec) * incrementalGaussian.x;
        avgValue += texture2D(GE_Texture0, v_texCoord + i * blurSize * blurMultiplyVec) * incrementalGaussian.x;
        coefficientSum += 2.0 * incrementalGaussian.x;
        incrementalGaussian.xy *= incrementalGaussian.yz;
    }

    gl_FragColor = v_fragmentColor * avgValue / coefficientSum;
}
)";

}  // namespace

ge::GLProgramState* createGaussianBlurState(const char* defines, float sigma, float blurSize) {
    const std::string fragment = std::string(defines ? defines : "") + kBlurFragment;
    ge::GLProgram* program =
        ge::GLProgram::createWithByteArrays(ge::shaderPositionTextureColorNoMVPVert, fragment.c_str());
    if (!program) {
        ge::log("GaussianBlurMask: the blur program cannot be built");
        return nullptr;
    }
    program->link();
    program->updateUniforms();
    // A state of its own, not the shared one of the state cache: the cache
    // would keep every blur's programs for the rest of the run.
    auto* state = new (std::nothrow) ge::GLProgramState();
    if (!state || !state->init(program)) {
        delete state;
        return nullptr;
    }
    state->autorelease();
    state->setUniformFloat("sigma", sigma);
    state->setUniformFloat("blurSize", blurSize);
    return state;
}

GaussianBlurMask* GaussianBlurMask::create() {
    auto* mask = new (std::nothrow) GaussianBlurMask();
    return ge::ui::autoreleasedOrNull(mask, mask && mask->initWithColor(ge::Color4B(0, 0, 0, 64)));
}

GaussianBlurMask::GaussianBlurMask() = default;

GaussianBlurMask::~GaussianBlurMask() {
    // Only the picture this mask made leaves the cache: a newer mask may have
    // been given the same name since.
    if (_texture) {
        ge::TextureCache* cache = ge::Director::getInstance()->getTextureCache();
        if (cache && cache->getTextureForKey(_textureKey) == _texture) cache->removeTextureForKey(_textureKey);
    }
}

void GaussianBlurMask::setCapturedTexture(ge::RenderTexture* texture, const std::string& key,
                                          const std::vector<ge::RenderTexture*>& passes) {
    _capturedTexture = texture;
    _passes.assign(passes.begin(), passes.end());
    _textureKey = key;
    if (_capturePending) return;  // the queued step takes the new texture
    _capturePending = true;
    // Held until the renderer has run the step: the command lives in this mask.
    retain();
    _captureCommand.init(_globalZOrder);
    _captureCommand.func = [this] { capture(); };
    ge::Director::getInstance()->getRenderer()->addCommand(&_captureCommand);
}

void GaussianBlurMask::capture() {
    _capturePending = false;
    if (!_cancelled && _capturedTexture) {
        // The last pass's texture itself is the picture: nothing is read back
        // or uploaded again. It holds its rows top first (see pushBannerMask).
        ge::Sprite* drawn = _capturedTexture->getSprite();
        ge::TextureCache* cache = ge::Director::getInstance()->getTextureCache();
        ge::Texture2D* texture = drawn && cache ? cache->addTexture(drawn->getTexture(), _textureKey) : nullptr;
        if (texture) {
            texture->setAntiAliasTexParameters();
            _texture = texture;
            _picture = ge::Sprite::createWithTexture(texture);
        }
        if (_picture) {
            _picture->setAnchorPoint(ge::Vec2(0, 0));
            addChild(_picture, -1);
        } else {
            ge::log("GaussianBlurMask: the picture of \"%s\" cannot be made", _textureKey.c_str());
        }
    }
    _capturedTexture.reset();
    _passes.clear();
    if (!_cancelled) {
        auto* scene = dynamic_cast<BaseScene*>(ge::Director::getInstance()->getRunningScene());
        if (scene) scene->onBannerMaskReady();
    }
    // The command that runs this step is a member: the last reference goes
    // after the frame.
    autorelease();
}
