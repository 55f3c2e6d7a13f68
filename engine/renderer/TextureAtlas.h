#pragma once
// One texture with a growable array of quads in the renderer vertex format
// and the GL buffers that hold them, drawn with one glDrawElements per call.
// The atlas keeps the CPU copy of the quads and uploads them on the next draw
// after they may have changed. Quad i uses the indices 4i, 4i+1, 4i+2, 4i+3,
// 4i+2, 4i+1; 16-bit indices address at most kMaxCapacity quads.
//
// The caller makes the program current and sets its uniforms and the blend
// function before a draw; the atlas binds only its texture. Main thread only.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "gl/GLFunctions.h"
#include "renderer/VertexFormat.h"

namespace ge {

class Texture2D;

class TextureAtlas : public Ref {
public:
    // The most quads 16-bit indices can address.
    static constexpr ssize_t kMaxCapacity = 16384;

    TextureAtlas();
    ~TextureAtlas() override;

    virtual std::string getDescription() const;

    // Retains the texture and allocates capacity zeroed quads with their
    // indices and GL buffers. False (and no texture kept) when the arrays
    // cannot be allocated or capacity is negative or beyond kMaxCapacity.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    // Retains the new texture, releases the old one.
    void setTexture(Texture2D* texture);

    // The quad array; marks the atlas dirty, since the caller may write it.
    V3F_C4B_T2F_Quad* getQuads();
    const unsigned short* getIndices() const { return _indices; }
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

    // Copies the quad to index; total quads grows to index + 1 when needed.
    void updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    // Moves the quads from index on up by one and puts the quad at index.
    // The caller keeps index and the new total within the capacity.
    void insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    // Moves the quads after index down by one.
    void removeQuadAtIndex(ssize_t index);
    // Forgets every quad (the buffers stay as they are).
    void removeAllQuads() { _totalQuads = 0; }
    void addToTotalQuads(ssize_t amount) { _totalQuads += amount; }

    // Grows or shrinks the arrays and buffers; shrinking below the total cuts
    // the total. False (an atlas with no quads) when allocation fails or the
    // capacity is out of range.
    bool resizeCapacity(ssize_t newCapacity);

    // Draws every quad in use.
    void drawQuads();
    // Draws count quads from start.
    void drawNumberOfQuads(ssize_t count, ssize_t start = 0);

private:
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    void setupIndices();
    void setupBuffersWithVAO();
    void uploadBuffers();
    void setAttribPointers() const;

    unsigned short* _indices = nullptr;
    GLuint _vao = 0;
    GLuint _buffersVBO[2] = {0, 0};  // vertices, indices
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
};

}  // namespace ge
