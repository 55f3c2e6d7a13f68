#pragma once
// One level of stencil clipping, driven from a node's render commands. The
// levels in progress form one stack shared by every clipping node and
// clipping container, each level owning one bit of the stencil buffer (the
// outermost bit 0): begin saves the stencil state, clears the level's bit
// over the whole screen and makes what is drawn next (the stencil shape) set
// it without touching the colour buffer; afterDrawStencil makes what is
// drawn next show only where this bit and all outer bits are set; end
// restores the saved state and gives the level back.
//
// A level deeper than the stencil buffer has bits clips nothing by itself:
// its stencil shape is drawn nowhere, its content only inside the outer
// levels, and its owner says so once in the log.
#include "gl/GLFunctions.h"

namespace ge {

class StencilLayer {
public:
    // owner names the node in the log line.
    explicit StencilLayer(const char* owner) : _owner(owner) {}

    // Inverted: the stencil shape clears the bit instead, so that the
    // content shows only outside it.
    void begin(bool inverted = false);
    void afterDrawStencil();
    void end();

    // Whether the level taken by the last begin lies beyond the stencil bits.
    bool isBeyondStencilBits() const { return _beyondStencilBits; }

    // The level being drawn (-1 outside every level's commands), and the
    // stencil bits of the GL surface (-1 until read).
    static int getCurrentLayer() { return s_layer; }
    static int getStencilBits() { return s_stencilBits; }
    // Reads the bits once, when a GL context exists.
    static void readStencilBits();

private:
    static void drawFullScreenQuad();

    const char* _owner;
    GLboolean _savedStencilEnabled = GL_FALSE;
    GLuint _savedStencilWriteMask = ~0u;
    GLenum _savedStencilFunc = GL_ALWAYS;
    GLint _savedStencilRef = 0;
    GLuint _savedStencilValueMask = ~0u;
    GLenum _savedStencilFail = GL_KEEP;
    GLenum _savedStencilPassDepthFail = GL_KEEP;
    GLenum _savedStencilPassDepthPass = GL_KEEP;
    GLboolean _savedDepthWriteMask = GL_TRUE;
    GLboolean _savedColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint _layerMask = 0;  // this level's bit and all outer ones
    bool _beyondStencilBits = false;
    bool _loggedBeyondStencilBits = false;

    static int s_layer;
    static int s_stencilBits;
};

}  // namespace ge
