/*
 * Creates the window and GL context behind a surface view, and presents its frames. Drawing
 * normally goes straight to the window's framebuffer, name 0. After a successful keepFrame it goes
 * to an offscreen target instead, which stays bound between frames and is copied to the window at
 * each present. A non-zero _keptFramebuffer marks that mode, and _keptFrameHeld tells whether the
 * target's content can be built upon. The GL work needs the context current, and resizeFromLayer
 * has to follow a change of window size so that the target matches it.
 */
#include "platform/device/GEES2Renderer.h"

#include <cstdio>

#include "base/Log.h"
#include "gl/ExtensionList.h"
#include "gl/GLFunctions.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "platform/linux/window/SurfaceQuad.h"

namespace ge {

namespace {

// The most samples the window system is asked for.
constexpr unsigned int kMaxSamples = 4;

// Does nothing until the GL functions are loaded, as there would be nothing to call. The position
// tells apart several checks in one function. Reading the error also clears it, so a report
// concerns calls made since the previous check.
void checkGLError(const char* where, int position) {
    if (!glFunctionsLoaded()) return;
    const GLenum error = gl().GetError();
    if (error != GL_NO_ERROR) std::printf("OpenGL error 0x%04X in %s %d\n", error, where, position);
}

}  // namespace

std::unique_ptr<GEES2Renderer> GEES2Renderer::create(GLenum depthFormat, GLenum pixelFormat, bool multiSampling,
                                                     unsigned int requestedSamples, const Rect& frame) {
    std::unique_ptr<GEES2Renderer> renderer(new GEES2Renderer());
    renderer->_depthFormat = depthFormat;
    renderer->_pixelFormat = pixelFormat;
    renderer->_multiSampling = multiSampling;

    SDLGLWindowConfig config;
    config.x = static_cast<int>(frame.origin.x);
    config.y = static_cast<int>(frame.origin.y);
    config.width = static_cast<int>(frame.size.width);
    config.height = static_cast<int>(frame.size.height);
    config.headless = SDLGLWindow::headlessFromEnvironment();
    config.visible = false;  // shown once the view is in a window
    config.resizable = true;
    // Any other pixel format leaves the colour bits at the configuration's own defaults.
    if (pixelFormat == GL_RGB565) {
        config.redBits = 5, config.greenBits = 6, config.blueBits = 5, config.alphaBits = 0;
    }
    // Only the packed format asks for stencil bits. A depth format of 0, or one not listed, gives
    // a window with neither depth nor stencil.
    switch (depthFormat) {
        case GL_DEPTH24_STENCIL8_OES: config.depthBits = 24, config.stencilBits = 8; break;
        case GL_DEPTH_COMPONENT24_OES: config.depthBits = 24, config.stencilBits = 0; break;
        case GL_DEPTH_COMPONENT16: config.depthBits = 16, config.stencilBits = 0; break;
        default: config.depthBits = 0, config.stencilBits = 0; break;
    }
    if (multiSampling) {
        // The request is capped: 8 samples become 4, while 2 stay 2. Without multisampling
        // _samplesToUse remains 0, whatever was requested.
        renderer->_samplesToUse = requestedSamples < kMaxSamples ? requestedSamples : kMaxSamples;
        config.multisamplingCount = static_cast<int>(renderer->_samplesToUse);
    }
    renderer->_context = SDLGLWindow::create(config);
    if (!renderer->_context) return nullptr;
    checkGLError("GEES2Renderer::create", 1);
    return renderer;
}

GEES2Renderer::~GEES2Renderer() {
    // GL names can be deleted only in their own context, so it is made current first, and the
    // deletion is skipped if that fails. _context is still alive here, because members are
    // destroyed after the destructor's body.
    if (_keptFramebuffer && _context && _context->makeCurrent()) dropKeptFrame();
}

bool GEES2Renderer::makeCurrent() { return _context->makeCurrent(); }

bool GEES2Renderer::resizeFromLayer() {
    _backingWidth = _context->widthInPixels();
    _backingHeight = _context->heightInPixels();
    // The target is rebuilt only when the size really changed, so its content survives a layout at
    // the same size. If the rebuild fails, the target is dropped and drawing returns to the
    // window's framebuffer.
    if (_keptFramebuffer && (_keptWidth != _backingWidth || _keptHeight != _backingHeight) && !sizeKeptFrame()) {
        log("GEES2Renderer: the kept frame cannot take the new size; frames are drawn in full");
        dropKeptFrame();
    }
    checkGLError("GEES2Renderer::resizeFromLayer", 1);
    GLint bound = 0;
    // Asked after the possible rebuild, which changes the binding. The status check looks at
    // whichever framebuffer is bound, so name 0 is bound for it and the earlier one put back.
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (bound != 0) gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    const bool complete = gl().CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // (The kept frame's target, when there is one, is what stays bound.)
    if (bound != 0) gl().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    checkGLError("GEES2Renderer::resizeFromLayer", 2);
    return complete;
}

void GEES2Renderer::presentRenderbuffer() {
    if (_keptFramebuffer) {
        // The copy has to land in the window's back buffer, so framebuffer 0 is bound for it.
        // Binding the kept target again after the swap sends the next frame's drawing there.
        gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
        copySurfaceTexture(_keptColour, _keptWidth, _keptHeight);
        _context->swapBuffers();
        gl().BindFramebuffer(GL_FRAMEBUFFER, _keptFramebuffer);
        // Set only here, after a present; sizeKeptFrame and dropKeptFrame clear it.
        _keptFrameHeld = true;
        return;
    }
    _context->swapBuffers();
}

bool GEES2Renderer::keepFrame() {
    if (_keptFramebuffer) return true;
    // Read from the window again, so the target gets the right size even if no layout has run yet.
    _backingWidth = _context->widthInPixels();
    _backingHeight = _context->heightInPixels();
    // Depth and stencil share one renderbuffer in the kept target, which needs the packed format.
    // The test comes before any GL object is made, so this return has nothing to clean up.
    if (_depthFormat == GL_DEPTH24_STENCIL8_OES &&
        !extensionListHas(reinterpret_cast<const char*>(gl().GetString(GL_EXTENSIONS)), "GL_OES_packed_depth_stencil")) {
        log("GEES2Renderer: no packed depth and stencil buffer for a kept frame; frames are drawn in full");
        return false;
    }
    gl().GenFramebuffers(1, &_keptFramebuffer);
    gl().GenTextures(1, &_keptColour);
    if (_depthFormat != 0) gl().GenRenderbuffers(1, &_keptDepthStencil);
    // On success the target is left bound, and following draws go into it. On failure
    // dropKeptFrame frees the objects and binds the window's framebuffer again.
    if (!sizeKeptFrame()) {
        log("GEES2Renderer: the driver cannot draw into a kept frame; frames are drawn in full");
        dropKeptFrame();
        return false;
    }
    return true;
}

bool GEES2Renderer::sizeKeptFrame() {
    // New storage has undefined content, so the next frame has to be drawn in full.
    _keptFrameHeld = false;
    _keptWidth = _backingWidth;
    _keptHeight = _backingHeight;
    // The caller's texture binding is saved and restored below; the framebuffer binding is
    // deliberately left on the kept target.
    GLint texture = 0;
    gl().GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    gl().BindTexture(GL_TEXTURE_2D, _keptColour);
    // OpenGL ES 2.0 samples a texture whose sides are not powers of two only with clamped edges
    // and no mipmaps, and a window can have any size. The default minifying filter would expect
    // mipmaps.
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _keptWidth, _keptHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl().BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    gl().BindFramebuffer(GL_FRAMEBUFFER, _keptFramebuffer);
    gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _keptColour, 0);
    // Zero when the view has no depth format; the target then has a colour attachment only.
    if (_keptDepthStencil) {
        const bool packed = _depthFormat == GL_DEPTH24_STENCIL8_OES;
        gl().BindRenderbuffer(GL_RENDERBUFFER, _keptDepthStencil);
        gl().RenderbufferStorage(GL_RENDERBUFFER, packed ? GL_DEPTH24_STENCIL8_OES : _depthFormat, _keptWidth,
                                 _keptHeight);
        gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _keptDepthStencil);
        if (packed) {
            gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _keptDepthStencil);
        }
        gl().BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    return gl().CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GEES2Renderer::dropKeptFrame() {
    // Binds the window's framebuffer first, so that drawing has a target once the kept one is
    // gone.
    gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (_keptFramebuffer) gl().DeleteFramebuffers(1, &_keptFramebuffer);
    if (_keptColour) gl().DeleteTextures(1, &_keptColour);
    if (_keptDepthStencil) gl().DeleteRenderbuffers(1, &_keptDepthStencil);
    // With the names at zero keepsFrame() turns false, a second call deletes nothing, and
    // keepFrame may try again.
    _keptFramebuffer = _keptColour = _keptDepthStencil = 0;
    _keptFrameHeld = false;
}

std::string GEES2Renderer::description() const {
    char text[96];
    // The address is cut to its low 32 bits to fit eight hex digits: 0x7F1234567890 prints as
    // 34567890.
    std::snprintf(text, sizeof text, "<GEES2Renderer = %08X | size = %ix%i>",
                  static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)), _backingWidth, _backingHeight);
    return text;
}

}  // namespace ge
