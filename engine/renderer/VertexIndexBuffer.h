#pragma once
// Descriptions of GL buffers for primitives: a vertex buffer (GL name and
// bytes per vertex) and an index buffer (GL name and index width). The
// buffers' owner creates, fills and deletes the GL names; these only name them.
#include "gl/GLFunctions.h"

namespace ge {

struct VertexBuffer {
    GLuint vbo = 0;
    int sizePerVertex = 0;
};

struct IndexBuffer {
    enum class IndexType : int {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    GLuint vbo = 0;
    IndexType type = IndexType::INDEX_TYPE_SHORT_16;

    int getSizePerIndex() const { return type == IndexType::INDEX_TYPE_SHORT_16 ? 2 : 4; }
};

}  // namespace ge
