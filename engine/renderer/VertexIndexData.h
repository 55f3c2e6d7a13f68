#pragma once
// The vertex streams of a primitive: by key, a vertex buffer and how one
// attribute is laid out in it.
#include <map>

#include "gl/GLFunctions.h"
#include "renderer/VertexIndexBuffer.h"

namespace ge {

struct VertexStreamAttribute {
    bool normalize = false;
    int offset = 0;       // bytes from the start of a vertex
    int semantic = 0;     // the GL attribute location
    GLenum type = GL_FLOAT;
    int size = 0;         // components
};

class VertexData {
public:
    struct Stream {
        VertexBuffer* buffer = nullptr;  // not owned
        VertexStreamAttribute attribute;
    };

    // Replaces the stream under key.
    void setStream(int key, VertexBuffer* buffer, const VertexStreamAttribute& attribute);
    const std::map<int, Stream>& getStreams() const { return _streams; }

    // Enables exactly the streams' attribute locations, then points each at
    // its buffer (stride: the buffer's bytes per vertex), in key order.
    void use() const;

private:
    std::map<int, Stream> _streams;
};

}  // namespace ge
