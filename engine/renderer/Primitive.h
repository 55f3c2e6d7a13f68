#pragma once
// A range of vertices (optionally through an index buffer) drawn as one GL
// primitive type from GL buffers.
#include "gl/GLFunctions.h"

namespace ge {

class VertexData;

struct IndexBuffer;

class Primitive {
public:
    // Neither pointer is owned; the index buffer may be null.
    Primitive(VertexData* vertexData, IndexBuffer* indexBuffer, GLenum type);

    void setStart(int start) { _start = start; }
    void setCount(int count) { _count = count; }
    int getStart() const { return _start; }
    int getCount() const { return _count; }
    GLenum getType() const { return _type; }
    VertexData* getVertexData() const { return _vertexData; }
    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }

    // Nothing without vertex data. Otherwise the streams, then glDrawElements
    // (with an index buffer) or glDrawArrays, then both buffer targets unbound.
    void draw() const;

private:
    VertexData* _vertexData;
    IndexBuffer* _indexBuffer;
    int _start = 0;
    int _count = 0;
    GLenum _type;
};

}  // namespace ge
