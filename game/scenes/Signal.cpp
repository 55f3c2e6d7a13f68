/*
 * Draws a sprite's texture as a strip of bands whose ends keep sliding sideways. initWithSprite
 * lays out the vertices and picks the first targets; from onEnter on, update moves the vertices a
 * step each frame and has chooseTargets pick new targets at intervals. draw only queues a command,
 * and onDraw later sends the arrays to OpenGL as they stand then. Vertices, texture coordinates,
 * colours and targets share one index: 2 * i is the left end of edge i, 2 * i + 1 the right.
 */
#include "scenes/Signal.h"

#include <cmath>
#include <new>

#include "director/Director.h"
#include "model/GameRandom.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "sprites/Sprite.h"
#include "ui/Autoreleased.h"

Signal* Signal::create(ge::Sprite* sprite) {
    auto* signal = new (std::nothrow) Signal();
    return ge::ui::autoreleasedOrNull(signal, signal && signal->initWithSprite(sprite));
}

Signal::~Signal() {
    if (_texture) _texture->release();
}

bool Signal::initWithSprite(ge::Sprite* sprite) {
    if (!Node::init()) return false;
    // The size must be set before the vertices and targets, which are computed from it; without a
    // sprite it is left alone.
    if (sprite) setContentSize(sprite->getContentSize());
    setAnchorPoint(ge::Vec2(0.5f, 0.5f));

    const float w = _contentSize.width;
    const float h = _contentSize.height;
    _vertices.assign(VERTEX_COUNT, ge::Vec2());
    _texCoords.assign(VERTEX_COUNT, ge::Vec2());
    _colors.assign(VERTEX_COUNT, ge::Color4B(255, 255, 255, 255));
    _targets.assign(VERTEX_COUNT, 0.0f);
    // The loop includes ROWS because 500 bands have 501 edges; the last one lands on y = h and v =
    // 1.
    for (int i = 0; i <= ROWS; ++i) {
        const float y = static_cast<float>(i) * (h / ROWS);
        const float v = static_cast<float>(i) * (1.0f / ROWS);
        _vertices[2 * i] = ge::Vec2(0.0f, y);
        _vertices[2 * i + 1] = ge::Vec2(w, y);
        _texCoords[2 * i] = ge::Vec2(0.0f, v);
        _texCoords[2 * i + 1] = ge::Vec2(1.0f, v);
    }
    _frameCount = 0;
    chooseTargets();
    _blendFunc = ge::BlendFunc::ALPHA_PREMULTIPLIED;
    if (sprite) setTexture(sprite->getTexture());
    setGLProgramState(ge::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    return true;
}

void Signal::setTexture(ge::Texture2D* texture) {
    if (texture == _texture) return;
    // Retained before the old one is released, so the member never points at a texture this node
    // does not hold.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

void Signal::chooseTargets() {
    const float w = _contentSize.width;
    for (int i = 0; i <= ROWS; ++i) {
        const int r = GameRandom::next() % 10 + 1;
        // The angle is a whole number of radians.
        const float a = static_cast<float>(std::cos(static_cast<double>(1200 * i)) * r);
        // Only one end of an edge is pushed, and always outward, by 20 units for each unit of a.
        // With a = 3 the targets are 0 and w + 60; with a = -2.5 they are -50 and w.
        if (a < 0) {
            _targets[2 * i] = a * 20;
            _targets[2 * i + 1] = w;
        } else {
            _targets[2 * i] = 0;
            _targets[2 * i + 1] = w + a * 20;
        }
    }
}

void Signal::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Signal::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void Signal::update(float) {
    ++_frameCount;
    // Each step covers a tenth of the distance left: from 0 toward 60, x goes to 6, then 11.4.
    // After ten steps about 35% of the way remains, so new targets arrive while the ends are still
    // moving.
    for (int i = 0; i < VERTEX_COUNT; ++i) _vertices[i].x += (_targets[i] - _vertices[i].x) / 10;
    if (_frameCount % 10 == 0) chooseTargets();
}

void Signal::draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t) {
    _drawCommand.init(_globalZOrder);
    // The function runs later, at render time, so it takes its own copy of the transform; the node
    // must still exist then.
    _drawCommand.func = [this, transform] { onDraw(transform); };
    renderer->addCommand(&_drawCommand);
}

void Signal::onDraw(const ge::Mat4& transform) {
    ge::GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    ge::GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    ge::GL::bindTexture2D(_texture ? _texture->getName() : 0);
    ge::GL::enableVertexAttribs(ge::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // The pointers below are addresses in client memory; with a vertex buffer bound, OpenGL would
    // read them as offsets into it.
    ge::GL::bindClientArrays();
    ge::gl().VertexAttribPointer(ge::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    ge::gl().VertexAttribPointer(ge::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                                 _texCoords.data());
    ge::gl().VertexAttribPointer(ge::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0,
                                 _colors.data());
    // 1002 vertices make 1000 triangles, two for each band.
    ge::gl().DrawArrays(GL_TRIANGLE_STRIP, 0, VERTEX_COUNT);
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(VERTEX_COUNT);
}
