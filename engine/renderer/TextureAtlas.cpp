/*
 * Keeps an array of textured quads in memory and draws ranges of it as indexed triangles from a
 * pair of GL buffers. Edits change only the array and mark it dirty; the next draw sends the quads
 * in use to the vertex buffer. The indices depend on capacity alone, so they are rebuilt and
 * uploaded only when it is set or changed. Drawing uses a vertex array object where supported and
 * otherwise sets the attributes each time. initWithTexture must succeed before anything is drawn,
 * since it creates the buffers.
 */
#include "renderer/TextureAtlas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Services.h"
#include "gl/Configuration.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {

// Two triangles of three 16-bit indices each, 12 bytes a quad.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(unsigned short);

// Asked again at setup, draw and destruction, so the answer must not change during an atlas's
// life: _vao is created only if it was true at setup.
bool useVAO() { return Configuration::getInstance()->supportsShareableVAO(); }

}  // namespace

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
    std::free(_quads);
    std::free(_indices);
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0) gl().DeleteBuffers(2, _buffersVBO);
    if (_vao != 0 && useVAO()) {
        gl().DeleteVertexArraysOES(1, &_vao);
        GL::bindVAO(0);
    }
    if (_texture) _texture->release();
}

std::string TextureAtlas::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof text, "<TextureAtlas | totalQuads = %d>", int(_totalQuads));
    return text;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity) {
    // Checked before anything is touched, so a refused capacity leaves the atlas as it was.
    if (capacity < 0 || capacity > kMaxCapacity) {
        log("TextureAtlas: capacity %ld is out of range (0 to %ld)", long(capacity), long(kMaxCapacity));
        return false;
    }
    _capacity = capacity;
    _totalQuads = 0;
    setTexture(texture);
    std::free(_quads);
    std::free(_indices);
    // Zeroed quads have all corners at one point, so a slot that is drawn before being filled
    // covers no pixels.
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(size_t(capacity), kQuadBytes));
    _indices = static_cast<unsigned short*>(std::calloc(size_t(capacity), kIndexBytesPerQuad));
    // calloc may return null for zero bytes, so null counts as failure only when some capacity was
    // asked for.
    if ((_quads == nullptr || _indices == nullptr) && capacity > 0) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        setTexture(nullptr);
        _capacity = 0;
        return false;
    }
    // The indices must be filled in before either branch uploads them, because drawing never sends
    // them again.
    setupIndices();
    if (useVAO()) {
        setupBuffersWithVAO();
    } else {
        gl().GenBuffers(2, _buffersVBO);
        uploadBuffers();
    }
    // Makes the first draw send whatever quads have been written by then.
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // Retaining first keeps the new texture alive through the release of the old one. Null is
    // accepted and makes the atlas draw with texture name 0.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    // The caller may write through the pointer, so the quads are assumed changed. Writes made
    // after a later draw need a new call to be noticed, and resizeCapacity can move the array and
    // leave the pointer dangling.
    _dirty = true;
    return _quads;
}

// Covers the whole capacity rather than the quads in use, so adding or removing quads needs no
// index work.
void TextureAtlas::setupIndices() { fillQuadIndices(_indices, _capacity); }

void TextureAtlas::setAttribPointers() const {
    // The last arguments are byte offsets into the bound GL_ARRAY_BUFFER: three position floats
    // fill bytes 0 to 11, four colour bytes 12 to 15, and two texture coordinates start at 16.
    // GL_TRUE scales colour bytes so that 255 becomes 1.0.
    gl().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<void*>(0));
    gl().VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride, reinterpret_cast<void*>(12));
    gl().VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<void*>(16));
}

void TextureAtlas::setupBuffersWithVAO() {
    gl().GenVertexArraysOES(1, &_vao);
    // While bound, the vertex array object records the enabled attributes, their pointers with the
    // buffer behind them, and the index buffer binding. A draw then needs only this one bind.
    GL::bindVAO(_vao);
    gl().GenBuffers(2, _buffersVBO);
    gl().BindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    gl().BufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * size_t(_capacity)), _quads, GL_DYNAMIC_DRAW);
    for (GLuint attrib = 0; attrib < 3; ++attrib) gl().EnableVertexAttribArray(attrib);
    setAttribPointers();
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kIndexBytesPerQuad * size_t(_capacity)), _indices,
                    GL_STATIC_DRAW);
    // Unbound before the index buffer is: that binding belongs to the vertex array object, which
    // would otherwise record 0 and lose its indices.
    GL::bindVAO(0);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::uploadBuffers() {
    // Keeps the index buffer binds below out of any bound vertex array object. After a resize,
    // _vao needs no new setup because the buffer names stay the same.
    GL::bindVAO(0);
    gl().BindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    gl().BufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * size_t(_capacity)), _quads, GL_DYNAMIC_DRAW);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kIndexBytesPerQuad * size_t(_capacity)), _indices,
                    GL_STATIC_DRAW);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index) {
    if (index < 0 || index >= _capacity) {
        log("TextureAtlas: updateQuad index %ld is outside the capacity %ld", long(index), long(_capacity));
        return;
    }
    // Writing past the end extends the count: with 2 quads, index 5 makes it 6, and slots 2 to 4
    // are drawn with what they already hold.
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index) {
    if (index < 0 || index > _totalQuads || _totalQuads + 1 > _capacity) {
        log("TextureAtlas: insertQuad at %ld does not fit (%ld of %ld quads)", long(index), long(_totalQuads),
            long(_capacity));
        return;
    }
    // Inserting at 2 among 5 quads shifts 3 up by one slot; inserting at _totalQuads shifts none
    // and appends. memmove is needed because the ranges overlap.
    const ssize_t moving = _totalQuads - index;
    ++_totalQuads;
    if (moving > 0) std::memmove(_quads + index + 1, _quads + index, size_t(moving) * kQuadBytes);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index) {
    if (index < 0 || index >= _totalQuads) {
        log("TextureAtlas: removeQuadAtIndex %ld is outside the %ld quads", long(index), long(_totalQuads));
        return;
    }
    // Removing index 1 of 5 quads shifts 3 down; removing the last shifts none. The stale copy
    // beyond the new end lies outside the count.
    const ssize_t moving = _totalQuads - 1 - index;
    if (moving > 0) std::memmove(_quads + index, _quads + index + 1, size_t(moving) * kQuadBytes);
    --_totalQuads;
    _dirty = true;
}

bool TextureAtlas::resizeCapacity(ssize_t newCapacity) {
    if (newCapacity == _capacity) return true;
    if (newCapacity < 0 || newCapacity > kMaxCapacity) {
        log("TextureAtlas: capacity %ld is out of range (0 to %ld)", long(newCapacity), long(kMaxCapacity));
        return false;
    }
    const ssize_t oldCapacity = _capacity;
    // Shrinking drops the quads beyond the new capacity.
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    // At least one byte is requested, because realloc to zero bytes may return null and look like
    // a failure.
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads, std::max<size_t>(1, size_t(newCapacity) * kQuadBytes)));
    // A failed realloc leaves the old block allocated, so the member keeps it and the failure
    // branch below can free it.
    if (quads) _quads = quads;
    auto* indices =
        static_cast<unsigned short*>(std::realloc(_indices, std::max<size_t>(1, size_t(newCapacity) * kIndexBytesPerQuad)));
    if (indices) _indices = indices;
    if (quads == nullptr || indices == nullptr) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        // With both counts at zero, updateQuad and insertQuad refuse every index, so the null
        // arrays are not written.
        _capacity = 0;
        _totalQuads = 0;
        return false;
    }
    if (newCapacity > oldCapacity) {
        // realloc leaves the added part undefined; clearing it gives new slots the same empty
        // quads as initWithTexture does.
        std::memset(static_cast<void*>(_quads + oldCapacity), 0, size_t(newCapacity - oldCapacity) * kQuadBytes);
        std::memset(_indices + oldCapacity * 6, 0, size_t(newCapacity - oldCapacity) * kIndexBytesPerQuad);
    }
    setupIndices();
    uploadBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

void TextureAtlas::drawNumberOfQuads(ssize_t count, ssize_t start) {
    if (count <= 0) return;
    GL::bindTexture2D(_texture ? _texture->getName() : 0);
    // With an index buffer bound, GL takes this pointer as a byte offset: starting at quad 10
    // gives 120.
    const auto* offset = reinterpret_cast<const void*>(size_t(start) * kIndexBytesPerQuad);
    if (useVAO()) {
        if (_dirty) {
            gl().BindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Passing null gives the buffer fresh storage, so the driver need not wait for earlier
            // draws that still read the old contents.
            gl().BufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * size_t(_capacity)), nullptr, GL_DYNAMIC_DRAW);
            void* mapped = gl().MapBufferOES ? gl().MapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
            if (mapped) {
                // Only the quads in use are copied, though the storage is sized for the full
                // capacity.
                std::memcpy(mapped, _quads, size_t(_totalQuads) * kQuadBytes);
                gl().UnmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                gl().BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(_totalQuads) * kQuadBytes), _quads);
            }
            gl().BindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        GL::bindVAO(_vao);
        gl().DrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, offset);
    } else {
        gl().BindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            // Overwrites the start of the existing storage, which uploadBuffers has already sized
            // for the full capacity.
            gl().BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(_totalQuads) * kQuadBytes), _quads);
            _dirty = false;
        }
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        // The vertex buffer must still be bound here, because the attribute pointers attach to
        // whichever buffer is current.
        setAttribPointers();
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        gl().DrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, offset);
        gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Statistics count one batch per draw call and six vertices per quad, the number of indices
    // rather than of distinct corners.
    if (Renderer* renderer = Services::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count * 6);
    }
}

}  // namespace ge
