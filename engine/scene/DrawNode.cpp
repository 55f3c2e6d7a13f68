/*
 * Collects coloured vertices in three growing arrays, for triangles, points and lines, and draws
 * each with its own GL buffer and command. Drawing calls append to an array and mark it dirty; the
 * data reaches GL later, when the queued command runs and finds the flag set. The three kinds
 * share one vertex layout and the same upload and binding path. Arrays must exist before their GL
 * buffers are set up, which is why init reserves capacity first.
 */
#include "scene/DrawNode.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/Services.h"
#include "gl/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {

constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

bool useVAO() { return Configuration::getInstance()->supportsShareableVAO(); }

void setPointers() {
    // Each vertex holds two floats of position at byte 0, four colour bytes at 8 and two float
    // texture coordinates at 12, ending at byte 20. The colour is normalised, so 255 reaches the
    // shader as 1.0. The offsets apply to the buffer bound at the time of the call.
    gl().VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
    gl().VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(8));
    gl().VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(12));
}

// Grows the array when count more vertices do not fit: by at least doubling.
void grow(V2F_C4B_T2F*& buffer, int& capacity, int used, int count) {
    if (used + count <= capacity) return;
    // With capacity 512 and 500 used, 30 more vertices give 1024, while 600 more give 512 + 600 =
    // 1112, enough for the 1100 needed. As used never exceeds capacity, adding at least count is
    // sufficient. When realloc fails the old block stays valid, so the members are left unchanged.
    const int newCapacity = capacity + std::max(capacity, count);
    auto* grown = static_cast<V2F_C4B_T2F*>(std::realloc(buffer, size_t(newCapacity) * sizeof(V2F_C4B_T2F)));
    if (grown == nullptr) return;  // the caller checks the capacity
    buffer = grown;
    capacity = newCapacity;
}

// Turns a vector a quarter turn counter-clockwise: (1, 0) becomes (0, 1).
Vec2 perp(const Vec2& v) { return Vec2(-v.y, v.x); }
float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }

void countDraw(int vertices) {
    if (Renderer* renderer = Services::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(vertices);
    }
}

}  // namespace

DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::DrawNode() = default;

DrawNode::~DrawNode() {
    std::free(_buffer);
    std::free(_bufferGLPoint);
    std::free(_bufferGLLine);
    const GLuint buffers[3] = {_vbo, _vboGLPoint, _vboGLLine};
    // GL ignores zero names here, so buffers that were never generated need no test.
    gl().DeleteBuffers(3, buffers);
    if (useVAO()) {
        const GLuint vaos[3] = {_vao, _vaoGLPoint, _vaoGLLine};
        for (GLuint vao : vaos) {
            if (vao) gl().DeleteVertexArraysOES(1, &vao);
        }
        // Resets the binding through the state cache, so that it does not go on treating a deleted
        // array as current.
        GL::bindVAO(0);
    }
}

// A vertex array object remembers the enabled attributes and their pointers, including the buffer
// behind each pointer. With one, this setup is done once and drawing only binds it; without one,
// bindAndUpload repeats it for each draw. The buffer gets the full capacity of the array.
void DrawNode::setupBuffer(GLuint* vao, GLuint* vbo, const V2F_C4B_T2F* data, int capacity) {
    if (useVAO()) {
        gl().GenVertexArraysOES(1, vao);
        GL::bindVAO(*vao);
    }
    gl().GenBuffers(1, vbo);
    gl().BindBuffer(GL_ARRAY_BUFFER, *vbo);
    gl().BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(V2F_C4B_T2F) * size_t(capacity)), data, GL_STREAM_DRAW);
    if (useVAO()) {
        for (GLuint attrib = 0; attrib < 3; ++attrib) gl().EnableVertexAttribArray(attrib);
        setPointers();
    }
    // The array buffer binding is not part of the vertex array state, so clearing it leaves the
    // recorded pointers intact.
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    GL::bindVAO(0);
}

bool DrawNode::init() {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionLengthTextureColor"));
    ensureCapacity(512);
    ensureCapacityGLPoint(64);
    ensureCapacityGLLine(256);
    setupBuffer(&_vao, &_vbo, _buffer, _bufferCapacity);
    setupBuffer(&_vaoGLLine, &_vboGLLine, _bufferGLLine, _bufferCapacityGLLine);
    setupBuffer(&_vaoGLPoint, &_vboGLPoint, _bufferGLPoint, _bufferCapacityGLPoint);
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    return true;
}

void DrawNode::ensureCapacity(int count) { grow(_buffer, _bufferCapacity, _bufferCount, count); }
void DrawNode::ensureCapacityGLPoint(int count) {
    grow(_bufferGLPoint, _bufferCapacityGLPoint, _bufferCountGLPoint, count);
}
void DrawNode::ensureCapacityGLLine(int count) { grow(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, count); }

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // Fewer vertices make no polygon (the counts below would go negative).
    if (verts == nullptr || count < (outline ? 2 : 3)) return;
    // A filled polygon takes count - 2 triangles, and an outline adds two per edge. An outlined
    // quad needs 2 + 8 = 10 triangles, or 30 vertices. Two points with an outline have no fill.
    const int fillTriangles = std::max(count - 2, 0);
    const int triangles = fillTriangles + (outline ? 2 * count : 0);
    const int vertexCount = 3 * triangles;
    ensureCapacity(vertexCount);
    // ensureCapacity reports no failure, so the capacity is checked here; the polygon is then
    // dropped whole, before anything is written.
    if (_bufferCount + vertexCount > _bufferCapacity) return;  // out of memory

    V2F_C4B_T2F* out = _buffer + _bufferCount;
    const Color4B fill(fillColor);
    // The fill is a fan around the first vertex: a quad becomes 0, 1, 2 and 0, 2, 3. This covers
    // the shape exactly when it is convex; a concave outline can be filled outside its edges.
    for (int i = 0; i < fillTriangles; ++i) {
        *out++ = {verts[0], fill, Vec2()};
        *out++ = {verts[i + 1], fill, Vec2()};
        *out++ = {verts[i + 2], fill, Vec2()};
    }

    if (outline) {
        const Color4B border(borderColor);
        std::vector<Vec2> offsets(static_cast<size_t>(count));
        std::vector<Vec2> normals(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Adding count keeps the index from going negative: for i = 0 of 4 vertices the
            // previous one is 3.
            const Vec2 v0 = verts[(i - 1 + count) % count];
            const Vec2 v1 = verts[i];
            const Vec2 v2 = verts[(i + 1) % count];
            const Vec2 a = perp(v1 - v0).getNormalized();
            const Vec2 b = perp(v2 - v1).getNormalized();
            // Gives the mitre vector, whose projection on both neighbouring unit normals is 1, so
            // the border keeps its width around the corner. For normals (0, 1) and (-1, 0) the dot
            // product is 0 and the offset is (-1, 1). The sharper the corner, the smaller the
            // divisor and the longer the offset.
            offsets[size_t(i)] = (a + b) * (1.0f / (dot(a, b) + 1.0f));
            normals[size_t(i)] = b;
        }
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            // Each edge becomes a quad of two triangles reaching borderWidth to both sides, so a
            // width of 3 covers 6 units across. The normal goes into the texture coordinates with
            // opposite signs on the two sides, passing through zero on the edge itself. Which side
            // is really the inner one depends on the winding.
            const Vec2 n = normals[size_t(i)];
            const Vec2 innerI = verts[i] - offsets[size_t(i)] * borderWidth;
            const Vec2 innerJ = verts[j] - offsets[size_t(j)] * borderWidth;
            const Vec2 outerI = verts[i] + offsets[size_t(i)] * borderWidth;
            const Vec2 outerJ = verts[j] + offsets[size_t(j)] * borderWidth;
            *out++ = {innerI, border, -n};
            *out++ = {innerJ, border, -n};
            *out++ = {outerJ, border, n};
            *out++ = {innerI, border, -n};
            *out++ = {outerI, border, n};
            *out++ = {outerJ, border, n};
        }
    }
    // Raised only after all vertices are written; the dirty flag makes the next draw upload them.
    _bufferCount += vertexCount;
    _dirty = true;
}

void DrawNode::clear() {
    // Only the counts are reset; the arrays keep their capacity for the shapes that follow.
    _bufferCount = _bufferCountGLPoint = _bufferCountGLLine = 0;
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_bufferCount) {
        _customCommand.init(_globalZOrder);
        // The transform is captured by value because the command runs after this call has
        // returned. The vertex count is not captured, so the callback draws whatever the array
        // holds when it runs. An empty array queues nothing.
        _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
        renderer->addCommand(&_customCommand);
    }
    if (_bufferCountGLPoint) {
        _customCommandGLPoint.init(_globalZOrder);
        _customCommandGLPoint.func = [this, transform, flags] { onDrawGLPoint(transform, flags); };
        renderer->addCommand(&_customCommandGLPoint);
    }
    if (_bufferCountGLLine) {
        _customCommandGLLine.init(_globalZOrder);
        _customCommandGLLine.func = [this, transform, flags] { onDrawGLLine(transform, flags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

// Uploads when dirty, then binds the VAO or sets the attribute pointers.
void DrawNode::bindAndUpload(GLuint vao, GLuint vbo, const V2F_C4B_T2F* data, int capacity, bool* dirty,
                             uint32_t attribFlags) {
    if (*dirty) {
        gl().BindBuffer(GL_ARRAY_BUFFER, vbo);
        // Uploads the full capacity rather than the used part, and respecifies the GL buffer each
        // time, so an array that has grown since the last upload still fits.
        gl().BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(V2F_C4B_T2F) * size_t(capacity)), data, GL_STREAM_DRAW);
        *dirty = false;
    }
    if (useVAO()) {
        GL::bindVAO(vao);
    } else {
        GL::enableVertexAttribs(attribFlags);
        // The upload above may have been skipped, so the buffer is bound again before the pointers
        // are set.
        gl().BindBuffer(GL_ARRAY_BUFFER, vbo);
        setPointers();
    }
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    bindAndUpload(_vao, _vbo, _buffer, _bufferCapacity, &_dirty, GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    gl().DrawArrays(GL_TRIANGLES, 0, _bufferCount);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(_bufferCount);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    // Passes the address of the first component, from which GL reads four consecutive floats.
    // Colour and size are uniforms, so one value applies to all points of this draw.
    program->setUniformLocationWith4fv(program->getUniformLocation("u_color"), &_pointColor.r, 1);
    program->setUniformLocationWith1f(program->getUniformLocation("u_pointSize"), float(_pointSize));
    bindAndUpload(_vaoGLPoint, _vboGLPoint, _bufferGLPoint, _bufferCapacityGLPoint, &_dirtyGLPoint,
                  GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    gl().DrawArrays(GL_POINTS, 0, _bufferCountGLPoint);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(_bufferCountGLPoint);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionLengthTextureColor");
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    bindAndUpload(_vaoGLLine, _vboGLLine, _bufferGLLine, _bufferCapacityGLLine, &_dirtyGLLine,
                  GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // Line width is GL state rather than vertex data, so it must be set before the draw call and
    // applies to every line in the array.
    gl().LineWidth(2.0f);
    gl().DrawArrays(GL_LINES, 0, _bufferCountGLLine);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(_bufferCountGLLine);
}

}  // namespace ge
