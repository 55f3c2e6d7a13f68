/*
 * Turns one window of the window system into the surface the game draws on and takes input from. A
 * view is built through viewWithFrame, which creates the renderer and then registers the view for
 * its window's events; touches, text, keys and size changes arrive afterwards through the on...
 * methods. In a frame, setFrameDamage says what changed, drawOverlays paints the subviews, and
 * swapBuffers presents the result and resets the damage state for the next frame. Text input hangs
 * on one flag, _firstResponder, which gates what reaches the input-method dispatcher. Sizes cross
 * three spaces: view points, surface pixels and design points.
 */
#include "platform/device/GEEAGLView.h"

#include <cstdio>

#include "base/EventKeyboard.h"
#include "base/IMEDispatcher.h"
#include "base/Log.h"
#include "base/Services.h"
#include "gl/ExtensionList.h"
#include "gl/GLFunctions.h"
#include "platform/GLView.h"
#include "platform/device/GEES2Renderer.h"
#include "platform/linux/app/AssertionHandler.h"
#include "platform/linux/app/PlatformApplication.h"
#include "platform/linux/window/PlatformViewController.h"
#include "platform/linux/window/PlatformWindow.h"
#include "platform/linux/window/SDLEventPump.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "renderer/Renderer.h"
#include "scene/EventDispatcher.h"

namespace ge {

const char* const GEEAGLView::kColorFormatRGB565 = "EAGLColorFormat565";
const char* const GEEAGLView::kColorFormatRGBA8 = "EAGLColorFormatRGBA8";

namespace {

// The height of the phone's small system font, which the caret keeps clear
// of the keyboard.
constexpr float kSmallSystemFontSize = 12.0f;

// Needs a current context, because the extension string belongs to the context; setupSurface calls
// it once the renderer has been created.
bool hasExtension(const char* name) {
    return extensionListHas(reinterpret_cast<const char*>(gl().GetString(GL_EXTENSIONS)), name);
}

// May be null, so both callers check it: handOn drops the touches, and the keyboard conversion
// falls back to a scale of 1 and no offset.
GLView* directorView() { return Services::getInstance()->getOpenGLView(); }

}  // namespace

GEEAGLView* GEEAGLView::viewWithFrame(const Rect& frame) {
    return viewWithFrame(frame, kColorFormatRGB565, 0, false, nullptr, false, 0);
}

GEEAGLView* GEEAGLView::viewWithFrame(const Rect& frame, const std::string& format) {
    return viewWithFrame(frame, format, 0, false, nullptr, false, 0);
}

GEEAGLView* GEEAGLView::viewWithFrame(const Rect& frame, const std::string& format, GLenum depth) {
    return viewWithFrame(frame, format, depth, false, nullptr, false, 0);
}

// The other overloads end here. The format, depth and sample fields must be set before
// setupSurface, which reads them to create the renderer. Returns null when that fails; otherwise
// the caller gets an autoreleased view and must retain it to keep it.
GEEAGLView* GEEAGLView::viewWithFrame(const Rect& frame, const std::string& format, GLenum depth,
                                      bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                                      unsigned int numberOfSamples) {
    if (sharegroup) log("GEEAGLView: share groups are not supported; the view gets a context of its own");
    auto* view = new GEEAGLView(frame);
    view->_pixelformat = format;
    view->_depthFormat = depth;
    view->_multiSampling = multiSampling;
    view->_requestedSamples = numberOfSamples;
    view->_preserveBackbuffer = preserveBackbuffer;
    view->_markedText.clear();
    // A view that fails here has no renderer and was not registered for events, so releasing it is
    // all the cleanup needed; the destructor then finds _renderer null and does nothing.
    if (!view->setupSurface()) {
        view->release();
        return nullptr;
    }
    view->_originalRect = frame;
    // The scale is known only once the window exists, so it is read after setupSurface; until then
    // the factor is 1.
    view->_contentScaleFactor = view->_renderer->context()->contentScale();
    SDLEventPump::addWindowHandler(view->windowId(), view);
    // SDL turns text input on with its video; the view takes text only as
    // the text responder.
    SDLEventPump::stopTextInput();
    view->autorelease();
    return view;
}

GEEAGLView::GEEAGLView(const Rect& frame) : PlatformView(frame) {}

GEEAGLView::~GEEAGLView() {
    // A renderer means that viewWithFrame also registered the handler, so the two are undone
    // together. The handler is removed in the body, while _renderer is still alive, because
    // windowId() reads the id through it and the event pump must not keep a pointer to a destroyed
    // view.
    if (_renderer) {
        SDLEventPump::removeWindowHandler(windowId());
        if (_firstResponder) SDLEventPump::stopTextInput();
    }
}

GLenum GEEAGLView::convertPixelFormat(const std::string& pixelFormat) {
    return pixelFormat == kColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

bool GEEAGLView::setupSurface() {
    _renderer = GEES2Renderer::create(_depthFormat, convertPixelFormat(_pixelformat), _multiSampling,
                                      _requestedSamples, getFrame());
    if (!_renderer) {
        reportAssertionFailure("GEEAGLView::setupSurface", "OpenGL ES 2.O is required.");
        return false;
    }
    // Both tests are needed: a loader can return a function pointer for an extension that the
    // current context does not offer.
    _discardFramebufferSupported =
        gl().DiscardFramebufferEXT != nullptr && hasExtension("GL_EXT_discard_framebuffer");
    // An error left over from the setup is printed but does not fail it. Reading it also clears
    // it, so that it is not blamed on later calls.
    const GLenum error = gl().GetError();
    if (error != GL_NO_ERROR) std::printf("OpenGL error 0x%04X in %s %d\n", error, "GEEAGLView::setupSurface", 1);
    return true;
}

// ---- sizes ----------------------------------------------------------------

int GEEAGLView::getWidth() const {
    // The width is cut to whole points before scaling, and the product is cut again. A width of
    // 333.7 at scale 1.5 gives 333, then 499.5, then 499.
    return static_cast<int>(static_cast<float>(static_cast<int>(getBounds().size.width)) * _contentScaleFactor);
}

int GEEAGLView::getHeight() const {
    return static_cast<int>(static_cast<float>(static_cast<int>(getBounds().size.height)) * _contentScaleFactor);
}

// Maps by proportion between the bounds and the backing size, not by the content scale. With
// bounds 400 wide and a surface 800 wide, x = 100 becomes 100 / 400 * 800 = 200. The bounds must
// not be empty, since they are divisors, and _size is filled in by layoutSubviews, so a layout has
// to come first.
Vec2 GEEAGLView::convertPointFromViewToSurface(const Vec2& point) const {
    const Rect bounds = getBounds();
    return Vec2((point.x - bounds.origin.x) / bounds.size.width * _size.width,
                (point.y - bounds.origin.y) / bounds.size.height * _size.height);
}

// The origin is shifted by the bounds' origin as for a point, but the size is only scaled, since a
// width or height does not depend on where the bounds start.
Rect GEEAGLView::convertRectFromViewToSurface(const Rect& rect) const {
    const Rect bounds = getBounds();
    return Rect((rect.origin.x - bounds.origin.x) / bounds.size.width * _size.width,
                (rect.origin.y - bounds.origin.y) / bounds.size.height * _size.height,
                rect.size.width / bounds.size.width * _size.width,
                rect.size.height / bounds.size.height * _size.height);
}

uint32_t GEEAGLView::windowId() const { return _renderer->context()->windowId(); }

// ---- frame ----------------------------------------------------------------

bool GEEAGLView::makeContextCurrent() { return _renderer->makeCurrent(); }

void GEEAGLView::layoutSubviews() {
    // Must come before backingSize(), which returns only what the last resizeFromLayer stored.
    _renderer->resizeFromLayer();
    _size = _renderer->backingSize();
    // The re-sized surface shows a frame without waiting for the display link.
    Services::getInstance()->drawScene();
}

void GEEAGLView::swapBuffers() {
    // What views show over the game (the screen corners, a movie) goes over the frame.
    if (!_overlaysDrawn) PlatformView::drawSubviews(this, _contentScaleFactor, getWidth(), getHeight());
    // Both flags go back to their starting values for the next frame: overlays not drawn yet, and
    // damage full unless setFrameDamage says otherwise. A caller that reports no damage thus gets
    // a full frame.
    _overlaysDrawn = false;
    _damageFull = true;
    // The colour must survive to be presented; the depth need not.
    if (_discardFramebufferSupported && _depthFormat != 0) {
        const GLenum attachments[] = {GL_DEPTH_EXT};
        gl().DiscardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
    }
    _renderer->presentRenderbuffer();
}

// With a kept frame the window's own age does not matter, as drawing goes to the offscreen target:
// the answer is 1 once that target holds the last presented frame, and 0 just after it was made or
// re-sized.
int GEEAGLView::bufferAge() const {
    if (!_renderer) return 0;
    if (_renderer->keepsFrame()) return _renderer->keptFrameHoldsLastFrame() ? 1 : 0;
    return _renderer->context()->bufferAge();
}

// The window's own means of keeping a frame are preferred; the offscreen target is tried only when
// the back buffer's behaviour is UNKNOWN, because it costs a full copy at each present. When
// partial redraw is not wanted the method returns before keepFrame, so no target is made.
std::string GEEAGLView::preparePartialRedraw(bool wanted) {
    if (!_renderer) return {};
    if (!wanted) return "off (GE_PARTIAL_REDRAW=0): every frame is drawn in full";
    // An X11 window also says through which interface it is drawn, and why.
    const std::string& x11 = _renderer->context()->x11Interface();
    const std::string why = x11.empty() ? std::string() : "; the window is " + x11;
    switch (_renderer->context()->backBuffer()) {
        case SDLGLWindow::BackBuffer::ONE_BUFFER:
            return "in the offscreen surface's one buffer, which keeps the frame";
        case SDLGLWindow::BackBuffer::AGED:
            return "in the window's back buffer, by its age (EGL_EXT_buffer_age)" + why;
        case SDLGLWindow::BackBuffer::PRESERVED:
            return "in the window's back buffer, preserved by the swap (the window gives no buffer age)" + why;
        case SDLGLWindow::BackBuffer::SHOWN_BY_COPY:
            return "in the window's back buffer, never swapped: only what changed is copied to the window "
                   "(GLX_MESA_copy_sub_buffer)" +
                   why;
        case SDLGLWindow::BackBuffer::UNKNOWN:
            break;
    }
    // A success also changes where frames go: the kept target stays bound, and presentRenderbuffer
    // copies it to the window from then on.
    if (_renderer->keepFrame()) {
        return "in a frame kept offscreen and copied to the window at each swap (the window gives no buffer age, "
               "cannot preserve its back buffer and copies no part of it)" +
               why;
    }
    return "off: the window keeps no frame and none can be kept offscreen; every frame is drawn in full" + why;
}

// Records the damage for drawOverlays and frameDamage, and passes it to the window as a flat list
// of x, y, width and height, so two rectangles become eight integers. Fractions are cut off, so
// the rectangles should already lie on whole pixels. For a full frame the list stays empty, which
// stands for everything.
void GEEAGLView::setFrameDamage(bool full, const std::vector<Rect>& rects) {
    _damageFull = full;
    _damageRects = rects;
    if (!_renderer) return;
    std::vector<int> boxes;
    if (!full) boxes.reserve(rects.size() * 4);
    for (const Rect& r : full ? std::vector<Rect>{} : rects) {
        boxes.insert(boxes.end(), {static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                                   static_cast<int>(r.size.width), static_cast<int>(r.size.height)});
    }
    _renderer->context()->setSwapDamage(boxes);
}

// Call it after setFrameDamage, whose rectangles limit the drawing; a null list means the whole
// frame. The flag it sets keeps swapBuffers from drawing the subviews a second time.
void GEEAGLView::drawOverlays() {
    PlatformView::drawSubviews(this, _contentScaleFactor, getWidth(), getHeight(),
                               _damageFull ? nullptr : &_damageRects);
    _overlaysDrawn = true;
}

std::vector<OverlayBox> GEEAGLView::overlayBoxes() {
    return PlatformView::drawnBoxes(this, _contentScaleFactor, getWidth(), getHeight());
}

std::vector<uint8_t> GEEAGLView::readPixels(int x, int y, int width, int height) const {
    return _renderer->context()->readPixels(x, y, width, height);
}

void GEEAGLView::showSurface() {
    // There may be no shared application yet; the window is then shown with an empty name.
    PlatformApplication* application = PlatformApplication::shared();
    _renderer->context()->show(application ? application->getName() : std::string());
}

void GEEAGLView::didMoveToWindow() {
    // The renderer creates its window hidden, so this is the step that puts it on screen. A move
    // that leaves the view without a window does nothing.
    if (getWindow()) showSurface();
}

void GEEAGLView::onResized() {
    // Read before the frame changes, since it is handed to the root view controller below as the
    // orientation the view is coming from.
    const int from = PlatformApplication::getStatusBarOrientation();
    SDLGLWindow* window = _renderer->context();
    // The window may have moved to a display of another scale.
    _contentScaleFactor = window->contentScale();
    // The origin is kept and only the size follows the window. The size is in points, so that
    // getWidth and getHeight can apply the scale just read.
    setFrame(Rect(getFrame().origin.x, getFrame().origin.y, float(window->widthInPoints()),
                  float(window->heightInPoints())));
    setNeedsLayout();
    PlatformWindow* platformWindow = getWindow();
    if (platformWindow && platformWindow->getRootViewController()) {
        platformWindow->getRootViewController()->didRotateFromInterfaceOrientation(from);
    }
}

void GEEAGLView::onExposed() {
    // Drawn and shown in full: a frame where nothing changed would show
    // nothing.
    Services::getInstance()->getRenderer()->redrawNextFrameInFull();
}

// ---- touches --------------------------------------------------------------

template <class Handle>
void GEEAGLView::handOn(const std::vector<PlatformTouch>& touches, Handle handle) {
    GLView* glview = directorView();
    if (!glview) return;
    for (size_t start = 0; start < touches.size(); start += kTouchBatch) {
        intptr_t ids[kTouchBatch];
        float xs[kTouchBatch];
        float ys[kTouchBatch];
        int count = 0;
        // Two limits end a batch: the end of the list and a full array. At scale 2 a touch at x =
        // 50 is handed on as 100.
        for (size_t i = start; i < touches.size() && count < kTouchBatch; ++i, ++count) {
            ids[count] = touches[i].id;
            xs[count] = touches[i].x * _contentScaleFactor;
            ys[count] = touches[i].y * _contentScaleFactor;
        }
        handle(glview, count, ids, xs, ys);
    }
}

void GEEAGLView::touchesBegan(const std::vector<PlatformTouch>& touches) {
    // No text-field overlay exists on this platform, so a shown keyboard has
    // no other responder to give up.
    handOn(touches, [](GLView* v, int n, intptr_t* ids, float* xs, float* ys) { v->handleTouchesBegin(n, ids, xs, ys); });
}

void GEEAGLView::touchesMoved(const std::vector<PlatformTouch>& touches) {
    handOn(touches, [](GLView* v, int n, intptr_t* ids, float* xs, float* ys) { v->handleTouchesMove(n, ids, xs, ys); });
}

void GEEAGLView::touchesEnded(const std::vector<PlatformTouch>& touches) {
    handOn(touches, [](GLView* v, int n, intptr_t* ids, float* xs, float* ys) { v->handleTouchesEnd(n, ids, xs, ys); });
}

void GEEAGLView::touchesCancelled(const std::vector<PlatformTouch>& touches) {
    handOn(touches,
           [](GLView* v, int n, intptr_t* ids, float* xs, float* ys) { v->handleTouchesCancel(n, ids, xs, ys); });
}

void GEEAGLView::onTouches(TouchPhase phase, const std::vector<PlatformTouch>& touches) {
    switch (phase) {
        case TouchPhase::BEGAN: touchesBegan(touches); break;
        case TouchPhase::MOVED: touchesMoved(touches); break;
        case TouchPhase::ENDED: touchesEnded(touches); break;
        case TouchPhase::CANCELLED: touchesCancelled(touches); break;
    }
}

// ---- text input -----------------------------------------------------------

bool GEEAGLView::canBecomeFirstResponder() {
    // Asking is not free of effects: it discards a composition in progress, even when the answer
    // is no.
    _markedText.clear();
    return !_isUseUITextField;
}

bool GEEAGLView::becomeFirstResponder() {
    // Cleared first because canBecomeFirstResponder answers from this flag, which starts out true
    // and is set again by resignFirstResponder.
    _isUseUITextField = false;
    if (!canBecomeFirstResponder()) return false;
    // A repeated call succeeds without starting text input again or sending a second round of
    // keyboard notifications.
    if (_firstResponder) return true;
    _firstResponder = true;
    SDLEventPump::startTextInput();
    keyboardNotificationsForTextInput(true);
    return true;
}

bool GEEAGLView::resignFirstResponder() {
    _isUseUITextField = true;
    // Giving up a role the view does not hold counts as success and sends no hide notifications.
    if (!_firstResponder) return true;
    _firstResponder = false;
    SDLEventPump::stopTextInput();
    keyboardNotificationsForTextInput(false);
    return true;
}

void GEEAGLView::insertText(const std::string& text) {
    // Committed text takes the place of the composition, so the marked text is dropped; otherwise
    // a later unmarkText would insert it as well.
    _markedText.clear();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
}

void GEEAGLView::deleteBackward() {
    _markedText.clear();
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void GEEAGLView::setMarkedText(const std::string& text) { _markedText = text; }

void GEEAGLView::onTextInput(const std::string& text) {
    if (_firstResponder) insertText(text);
}

void GEEAGLView::onTextEditing(const std::string& text) {
    if (_firstResponder) setMarkedText(text);
}

void GEEAGLView::onDeleteBackward() {
    if (_firstResponder) deleteBackward();
}

// Unlike text, keys are passed on whether or not the view is the text responder. The event lives
// on the stack, so listeners must not keep its address after the dispatch.
void GEEAGLView::onKey(int keyCode, bool pressed) {
    EventKeyboard event(keyCode, pressed);
    Services::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GEEAGLView::unmarkText() {
    if (_markedText.empty()) return;
    // Copied before the clear, which would empty the string about to be dispatched. Clearing
    // before the dispatch means a listener that reads markedText() finds the composition already
    // finished.
    const std::string text = _markedText;
    _markedText.clear();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
}

// ---- keyboard -------------------------------------------------------------

// A desktop keyboard takes no room on screen: its frame is an empty strip
// along the bottom of the view.
void GEEAGLView::keyboardNotificationsForTextInput(bool shown) {
    const Rect bounds = getBounds();
    // The strip is given with a top-left origin, as onUIKeyboardNotification expects. In a view
    // 320 by 480 it is (0, 480, 320, 0), and the flip there gives y = 480 - 480 - 0 = 0, the
    // bottom edge.
    const Rect strip(0, bounds.size.height, bounds.size.width, 0);
    if (shown) {
        onUIKeyboardNotification(KeyboardNotification::WILL_SHOW, strip, strip, 0.0f);
        onUIKeyboardNotification(KeyboardNotification::DID_SHOW, strip, strip, 0.0f);
    } else {
        onUIKeyboardNotification(KeyboardNotification::WILL_HIDE, strip, strip, 0.0f);
        onUIKeyboardNotification(KeyboardNotification::DID_HIDE, strip, strip, 0.0f);
    }
}

void GEEAGLView::onUIKeyboardNotification(KeyboardNotification type, const Rect& beginFrame,
                                          const Rect& endFrame, float duration) {
    const float viewHeight = getBounds().size.height;
    Rect begin = beginFrame;
    Rect end = endFrame;
    // To a bottom-left origin, then to pixels.
    for (Rect* frame : {&begin, &end}) {
        // The subtraction of the height moves the reference from the frame's top edge to its
        // bottom edge. In a view 480 high, a frame at y = 264 with height 216 lands at 480 - 264 -
        // 216 = 0. It must run before the scaling, while viewHeight and the frame are both in
        // points.
        frame->origin.y = viewHeight - frame->origin.y - frame->size.height;
        frame->setRect(frame->origin.x * _contentScaleFactor, frame->origin.y * _contentScaleFactor,
                       frame->size.width * _contentScaleFactor, frame->size.height * _contentScaleFactor);
    }
    // Then to design points.
    GLView* glview = directorView();
    const float scaleX = glview ? glview->getScaleX() : 1.0f;
    const float scaleY = glview ? glview->getScaleY() : 1.0f;
    const float offsetY = glview ? glview->getViewPortRect().origin.y : 0.0f;
    if (offsetY < 0.0f) {
        begin.origin.y += offsetY;
        begin.size.height -= offsetY;
        end.size.height -= offsetY;
    }
    for (Rect* frame : {&begin, &end}) {
        frame->setRect(frame->origin.x / scaleX, frame->origin.y / scaleY, frame->size.width / scaleX,
                       frame->size.height / scaleY);
    }

    IMEKeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    info.duration = duration;
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    switch (type) {
        case KeyboardNotification::WILL_SHOW:
            dispatcher->dispatchKeyboardWillShow(info);
            break;
        case KeyboardNotification::DID_SHOW:
            // Listeners run before the caret and _keyboardShown are updated, so isKeyboardShown()
            // still gives the old answer inside this dispatch.
            dispatcher->dispatchKeyboardDidShow(info);
            _caretRect = Rect(end.origin.x, viewHeight - (end.origin.y + end.size.height + kSmallSystemFontSize),
                              end.size.width, 0);
            _keyboardShown = true;
            break;
        case KeyboardNotification::WILL_HIDE:
            dispatcher->dispatchKeyboardWillHide(info);
            break;
        case KeyboardNotification::DID_HIDE:
            // Here the caret is reset before the listeners run, while _keyboardShown turns false
            // only after them.
            _caretRect = Rect::ZERO;
            dispatcher->dispatchKeyboardDidHide(info);
            _keyboardShown = false;
            break;
    }
}

}  // namespace ge
