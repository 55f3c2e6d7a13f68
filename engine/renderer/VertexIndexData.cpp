/*
 * Keeps vertex streams by key and turns them into GL attribute state at draw time.
 */
#include "renderer/VertexIndexData.h"

#include <cstdint>

#include "renderer/GLStateCache.h"

namespace ge {

void VertexData::setStream(int key, VertexBuffer* buffer, const VertexStreamAttribute& attribute) {
    _streams[key] = Stream{buffer, attribute};
}

void VertexData::use() const {
    uint32_t flags = 0;
    // The semantic serves as a bit index, so it must stay within 0 to 31; semantics 0 and 2 give
    // flags 5.
    for (const auto& entry : _streams) flags |= 1u << entry.second.attribute.semantic;
    GL::enableVertexAttribs(flags);

    for (const auto& entry : _streams) {
        const Stream& stream = entry.second;
        if (!stream.buffer) continue;
        const VertexStreamAttribute& a = stream.attribute;
        // The pointer call records whichever buffer is bound now, so binding comes first.
        gl().BindBuffer(GL_ARRAY_BUFFER, stream.buffer->vbo);
        gl().VertexAttribPointer(static_cast<GLuint>(a.semantic), a.size, a.type,
                                 a.normalize ? GL_TRUE : GL_FALSE, stream.buffer->sizePerVertex,
                                 reinterpret_cast<const void*>(static_cast<intptr_t>(a.offset)));
    }
}

}  // namespace ge
