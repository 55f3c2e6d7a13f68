/*
 * Connects the engine's GL view to a GEEAGLView surface, either one handed in by the caller or one
 * it makes for the main screen. Drawing, damage, overlay and keyboard calls go on to that surface;
 * without one they do nothing or return a neutral value. The two ways of construction differ in
 * ownership: a surface made here is retained and released by the destructor, while one handed in
 * is only pointed to and must outlive the view's use of it. The surface formats are static, so the
 * views share them.
 */
#include "platform/device/GLViewImpl.h"

#include "platform/device/GEDirectorCaller.h"
#include "platform/device/GEEAGLView.h"
#include "platform/linux/app/PlatformApplication.h"

namespace ge {

std::string GLViewImpl::_pixelFormat = GEEAGLView::kColorFormatRGB565;
GLenum GLViewImpl::_depthFormat = GL_DEPTH_COMPONENT16;

GLViewImpl* GLViewImpl::createWithEAGLView(GEEAGLView* eaglview) {
    auto* view = new GLViewImpl();
    if (!view->initWithEAGLView(eaglview)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    auto* view = new GLViewImpl();
    if (!view->initWithFullScreen(viewName)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

void GLViewImpl::convertAttrs() {
    const GLContextAttrs& attrs = _glContextAttrs;
    // All four channels must have 8 bits: 8, 8, 8 and 0 leaves the format alone. Nothing here sets
    // a format back, so once RGBA8 is chosen it holds for surfaces made later.
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
        _pixelFormat = GEEAGLView::kColorFormatRGBA8;
    }
    if (attrs.depthBits == 24 && attrs.stencilBits == 8) _depthFormat = GL_DEPTH24_STENCIL8_OES;
}

GLViewImpl::~GLViewImpl() {
    if (_ownsView && _eaglview) _eaglview->release();
}

bool GLViewImpl::initWithEAGLView(GEEAGLView* eaglview) {
    if (!eaglview) return false;
    _eaglview = eaglview;
    setFrameSize(static_cast<float>(eaglview->getWidth()), static_cast<float>(eaglview->getHeight()));
    return true;
}

bool GLViewImpl::initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor) {
    (void)viewName;
    (void)frameZoomFactor;
    // Has to run first: viewWithFrame takes the two formats as arguments, so a later change would
    // not reach this surface.
    convertAttrs();
    GEEAGLView* eaglview = GEEAGLView::viewWithFrame(rect, _pixelFormat, _depthFormat, false, nullptr, false, 0);
    if (!eaglview) return false;
    // Nothing else holds this surface: the GL view keeps it and shows it.
    eaglview->retain();
    _ownsView = true;
    // Cannot fail here, as the pointer was checked above.
    initWithEAGLView(eaglview);
    eaglview->showSurface();
    eaglview->setNeedsLayout();
    return true;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    return initWithRect(viewName, PlatformApplication::getMainScreenBounds(), 1.0f);
}

void GLViewImpl::end() {
    GEDirectorCaller::destroy();
    if (_eaglview) _eaglview->removeFromSuperview();
    // Comes last: it may drop the last reference, and the destructor then releases an owned
    // surface, so no member may be touched after it.
    release();
}

bool GLViewImpl::isOpenGLReady() { return _eaglview != nullptr; }

void GLViewImpl::swapBuffers() {
    if (_eaglview) _eaglview->swapBuffers();
}

int GLViewImpl::getBufferAge() { return _eaglview ? _eaglview->bufferAge() : 0; }

std::string GLViewImpl::preparePartialRedraw(bool wanted) {
    return _eaglview ? _eaglview->preparePartialRedraw(wanted) : std::string();
}

void GLViewImpl::setFrameDamage(bool full, const std::vector<Rect>& rects) {
    if (_eaglview) _eaglview->setFrameDamage(full, rects);
}

void GLViewImpl::drawOverlays() {
    if (_eaglview) _eaglview->drawOverlays();
}

std::vector<OverlayBox> GLViewImpl::getOverlayBoxes() const {
    if (!_eaglview) return {};
    return _eaglview->overlayBoxes();
}

void GLViewImpl::setIMEKeyboardState(bool open) {
    if (!_eaglview) return;
    if (open) {
        _eaglview->becomeFirstResponder();
    } else {
        _eaglview->resignFirstResponder();
    }
}

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor) {
    _scaleX = _scaleY = contentScaleFactor;
    if (_eaglview) _eaglview->setNeedsLayout();
    return true;
}

float GLViewImpl::getContentScaleFactor() const { return _eaglview ? _eaglview->getContentScaleFactor() : 1.0f; }

bool GLViewImpl::isRetinaDisplay() const { return getContentScaleFactor() == 2.0f; }

}  // namespace ge
