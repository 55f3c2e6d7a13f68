/*
 * Issues the GL draw call for a range of vertices, indexed or not, after the vertex data has set
 * up its streams.
 */
#include "renderer/Primitive.h"

#include <cstdint>

#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

namespace ge {

Primitive::Primitive(VertexData* vertexData, IndexBuffer* indexBuffer, GLenum type)
    : _vertexData(vertexData), _indexBuffer(indexBuffer), _type(type) {}

void Primitive::draw() const {
    if (!_vertexData) return;
    _vertexData->use();
    if (_indexBuffer) {
        const GLenum indexType = _indexBuffer->type == IndexBuffer::IndexType::INDEX_TYPE_UINT_32
                                     ? GL_UNSIGNED_INT
                                     : GL_UNSIGNED_SHORT;
        // With an element buffer bound, GL reads the pointer argument as a byte offset into it: a
        // start of 6 with 2-byte indices gives 12.
        const intptr_t offset = static_cast<intptr_t>(_start) * _indexBuffer->getSizePerIndex();
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer->vbo);
        gl().DrawElements(_type, _count, indexType, reinterpret_cast<const void*>(offset));
    } else {
        gl().DrawArrays(_type, _start, _count);
    }
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace ge
