/*
 * Fills a rectangle by way of a deferred render command. Initialisation sets the colour, the four
 * corners and the program; after that, size and colour changes rewrite the cached corner arrays.
 * In each frame draw() queues the command and transforms the corners on the CPU, and onDraw()
 * later hands those member arrays to GL, so the layer must stay alive until its command has run.
 */
#include "scene/LayerColor.h"

#include "base/Services.h"
#include "base/StringUtils.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

LayerColor* LayerColor::create() {
    auto* layer = new LayerColor();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor::LayerColor() = default;

LayerColor::~LayerColor() = default;

std::string LayerColor::getDescription() const {
    return StringUtils::format("<LayerColor | Tag = %d>", getTag());
}

bool LayerColor::init() {
    const Size& size = Services::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // The corner colours are not multiplied by their alpha, so the blend function must do it.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Alpha becomes the node's opacity: (255, 0, 0, 128) gives a red colour and opacity 128.
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    for (Vec2& vertex : _squareVertices) vertex = Vec2(0.0f, 0.0f);
    // Virtual: in a gradient layer this runs its override, which needs its end colour and vector
    // set by then.
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size& size = Services::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

void LayerColor::setContentSize(const Size& size) {
    // Only the coordinates that depend on the size are written; the others keep their zeros. A
    // size of 100 x 50 gives (0, 0), (100, 0), (0, 50), (100, 50).
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor() {
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                        _displayedColor.b / 255.0f, _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _customCommand.init(_globalZOrder);
    // The transform is captured by value because the callback runs after draw() has returned.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);

    for (int i = 0; i < 4; ++i) {
        Vec4 position(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        transform.transformVector(&position);
        // An affine transform leaves w at 1; the division matters only for a projective one.
        _noMVPVertices[i] = Vec3(position.x / position.w, position.y / position.w,
                                 position.z / position.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);

    // The corners come from client memory: no VAO and no array buffer bound.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    GL::bindClientArrays();
    // Stride 0 means tightly packed, so Vec3 must be exactly three floats and Color4F four.
    gl().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    gl().VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The strip forms two triangles, from corners 0, 1, 2 and 1, 2, 3, which is why the corners
    // are stored row by row.
    gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Renderer* renderer = Services::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

}  // namespace ge
