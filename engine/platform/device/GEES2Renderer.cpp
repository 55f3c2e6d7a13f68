#include "platform/device/GEES2Renderer.h"

#include <cstdio>

#include "base/Log.h"
#include "platform/GLFunctions.h"
#include "platform/linux/SDLGLWindow.h"

namespace ge {

namespace {

// The most samples the window system is asked for.
constexpr unsigned int kMaxSamples = 4;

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
    if (pixelFormat == GL_RGB565) {
        config.redBits = 5, config.greenBits = 6, config.blueBits = 5, config.alphaBits = 0;
    }
    switch (depthFormat) {
        case GL_DEPTH24_STENCIL8_OES: config.depthBits = 24, config.stencilBits = 8; break;
        case GL_DEPTH_COMPONENT24_OES: config.depthBits = 24, config.stencilBits = 0; break;
        case GL_DEPTH_COMPONENT16: config.depthBits = 16, config.stencilBits = 0; break;
        default: config.depthBits = 0, config.stencilBits = 0; break;
    }
    if (multiSampling) {
        renderer->_samplesToUse = requestedSamples < kMaxSamples ? requestedSamples : kMaxSamples;
        config.multisamplingCount = static_cast<int>(renderer->_samplesToUse);
    }
    renderer->_context = SDLGLWindow::create(config);
    if (!renderer->_context) return nullptr;
    checkGLError("GEES2Renderer::create", 1);
    return renderer;
}

GEES2Renderer::~GEES2Renderer() = default;

bool GEES2Renderer::makeCurrent() { return _context->makeCurrent(); }

bool GEES2Renderer::resizeFromLayer() {
    _backingWidth = _context->widthInPixels();
    _backingHeight = _context->heightInPixels();
    checkGLError("GEES2Renderer::resizeFromLayer", 1);
    GLint bound = 0;
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (bound != 0) gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    const bool complete = gl().CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (bound != 0) gl().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    checkGLError("GEES2Renderer::resizeFromLayer", 2);
    return complete;
}

void GEES2Renderer::presentRenderbuffer() { _context->swapBuffers(); }

std::string GEES2Renderer::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "<GEES2Renderer = %08X | size = %ix%i>",
                  static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)), _backingWidth, _backingHeight);
    return text;
}

}  // namespace ge
