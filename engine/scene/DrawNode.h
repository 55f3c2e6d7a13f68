#pragma once
// A node that keeps coloured geometry in vertex buffers of its own and draws
// it with custom commands: filled polygons with an optional antialiased
// outline (triangles), GL points and GL lines. Geometry accumulates until
// clear. Main thread only.
#include <cstdint>

#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"
#include "scene/Node.h"

namespace ge {

// One draw-node vertex, 20 bytes. For outline vertices the texture
// coordinate is the edge's outward unit normal (the program draws a fragment
// only while its interpolated length is at most 1); fill vertices have (0, 0).
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Vec2 texCoords;
};
static_assert(sizeof(V2F_C4B_T2F) == 20, "a draw-node vertex is 20 bytes");

class DrawNode : public Node {
public:
    static DrawNode* create();

    DrawNode();
    ~DrawNode() override;

    bool init() override;

    // A filled convex polygon, with an outline of borderWidth when the
    // border colour is visible. Needs at least 3 vertices (2 with an
    // outline); fewer draw nothing.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Forgets every shape; capacities and buffers stay.
    void clear();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // The triangle vertices so far, for inspection.
    const V2F_C4B_T2F* getTriangleVertices() const { return _buffer; }
    int getTriangleVertexCount() const { return _bufferCount; }
    int getTriangleCapacity() const { return _bufferCapacity; }

private:
    DrawNode(const DrawNode&) = delete;
    DrawNode& operator=(const DrawNode&) = delete;

    void ensureCapacity(int count);
    void ensureCapacityGLPoint(int count);
    void ensureCapacityGLLine(int count);
    void setupBuffer(GLuint* vao, GLuint* vbo, const V2F_C4B_T2F* data, int capacity);
    void bindAndUpload(GLuint vao, GLuint vbo, const V2F_C4B_T2F* data, int capacity, bool* dirty, uint32_t flags);

    void onDraw(const Mat4& transform, uint32_t flags);
    void onDrawGLPoint(const Mat4& transform, uint32_t flags);
    void onDrawGLLine(const Mat4& transform, uint32_t flags);

    GLuint _vao = 0, _vbo = 0;
    GLuint _vaoGLPoint = 0, _vboGLPoint = 0;
    GLuint _vaoGLLine = 0, _vboGLLine = 0;

    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;

    int _bufferCapacityGLPoint = 0;
    int _bufferCountGLPoint = 0;
    V2F_C4B_T2F* _bufferGLPoint = nullptr;
    Color4F _pointColor = Color4F(1, 1, 1, 1);
    int _pointSize = 1;

    int _bufferCapacityGLLine = 0;
    int _bufferCountGLLine = 0;
    V2F_C4B_T2F* _bufferGLLine = nullptr;

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;
    bool _dirty = false;
    bool _dirtyGLPoint = false;
    bool _dirtyGLLine = false;
};

}  // namespace ge
