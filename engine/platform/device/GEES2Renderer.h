#pragma once
// The OpenGL ES 2.0 context of a surface view and the buffers it draws to.
// On this platform the layer is a window of the window system: its colour,
// depth and stencil buffers come with the window in the formats asked for,
// and the window's framebuffer (name 0) is the default framebuffer; the
// buffers are re-sized by the window system, and resizeFromLayer reads
// their size back.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <memory>
#include <string>

#include "math/Geometry.h"

namespace ge {

class SDLGLWindow;

class GEES2Renderer {
public:
    // Makes the window and its context and makes the context current; null
    // (logged) when that fails. frame: the window's size and place in points.
    static std::unique_ptr<GEES2Renderer> create(GLenum depthFormat, GLenum pixelFormat, bool multiSampling,
                                                 unsigned int requestedSamples, const Rect& frame);
    ~GEES2Renderer();

    // Reads the backing size back; true when the framebuffer is complete.
    bool resizeFromLayer();
    int backingWidth() const { return _backingWidth; }
    int backingHeight() const { return _backingHeight; }
    Size backingSize() const { return Size(float(_backingWidth), float(_backingHeight)); }
    std::string description() const;

    GLenum depthFormat() const { return _depthFormat; }
    GLenum pixelFormat() const { return _pixelFormat; }
    bool multiSampling() const { return _multiSampling; }
    unsigned int samplesToUse() const { return _samplesToUse; }
    GLuint defaultFramebuffer() const { return 0; }

    // The frame kept across swaps, for a window whose back buffer holds
    // nothing known after a swap (no buffer age, no preserved buffer): the
    // frame is drawn into an offscreen target of the backing size, which
    // stays bound, and each present copies it whole to the window's back
    // buffer first. False (logged) when the driver cannot make the target.
    bool keepFrame();
    bool keepsFrame() const { return _keptFramebuffer != 0; }
    // Whether the kept target holds the frame last presented (not after it
    // was made or re-sized).
    bool keptFrameHoldsLastFrame() const { return _keptFrameHeld; }

    // The context with its window.
    SDLGLWindow* context() const { return _context.get(); }
    bool makeCurrent();
    // Hands the finished frame to the window system.
    void presentRenderbuffer();

private:
    GEES2Renderer() = default;

    int _backingWidth = 0;
    int _backingHeight = 0;
    unsigned int _samplesToUse = 0;
    bool _multiSampling = false;
    GLenum _depthFormat = 0;
    GLenum _pixelFormat = 0;
    std::unique_ptr<SDLGLWindow> _context;
    // Makes (or re-sizes) the kept target's buffers; false when incomplete.
    bool sizeKeptFrame();
    void dropKeptFrame();
    GLuint _keptFramebuffer = 0;
    GLuint _keptColour = 0;        // a texture
    GLuint _keptDepthStencil = 0;  // a renderbuffer, when the view has a depth format
    int _keptWidth = 0;
    int _keptHeight = 0;
    bool _keptFrameHeld = false;
};

}  // namespace ge
