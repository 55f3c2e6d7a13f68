#pragma once
// The surface view every frame is drawn on: it makes the GL ES 2.0 context
// and its buffers through GEES2Renderer, presents each finished frame,
// reads the buffer size back at each layout (and draws a frame at once),
// hands the window's touches to the director's GL view in pixels, and is the
// text-input responder that feeds the input-method dispatcher.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/window/PlatformEvents.h"
#include "platform/linux/window/PlatformView.h"

namespace ge {

class GEES2Renderer;

class GEEAGLView : public PlatformView, public WindowEventHandler {
public:
    // Colour format names: 16-bit 565, or 32-bit RGBA.
    static const char* const kColorFormatRGB565;  // "EAGLColorFormat565"
    static const char* const kColorFormatRGBA8;   // "EAGLColorFormatRGBA8"

    // The most touches one call hands to the GL view; more are handed on in
    // further calls.
    static constexpr int kTouchBatch = 10;

    enum class KeyboardNotification { WILL_SHOW, DID_SHOW, WILL_HIDE, DID_HIDE };

    // Autoreleased views; null (logged) when the surface cannot be made.
    // The short forms: "EAGLColorFormat565", no depth buffer, no
    // multisampling.
    static GEEAGLView* viewWithFrame(const Rect& frame);
    static GEEAGLView* viewWithFrame(const Rect& frame, const std::string& format);
    static GEEAGLView* viewWithFrame(const Rect& frame, const std::string& format, GLenum depth);
    // sharegroup: contexts that share objects are not made on this platform;
    // nothing passes one.
    static GEEAGLView* viewWithFrame(const Rect& frame, const std::string& format, GLenum depth,
                                     bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                                     unsigned int numberOfSamples);
    ~GEEAGLView() override;

    // "EAGLColorFormat565" gives GL_RGB565, any other name GL_RGBA8_OES.
    static GLenum convertPixelFormat(const std::string& pixelFormat);

    // The bounds in pixels.
    int getWidth() const;
    int getHeight() const;
    const Size& surfaceSize() const { return _size; }
    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;

    const std::string& pixelFormat() const { return _pixelformat; }
    GLenum depthFormat() const { return _depthFormat; }
    bool multiSampling() const { return _multiSampling; }
    void setMultiSampling(bool multiSampling) { _multiSampling = multiSampling; }
    GEES2Renderer* renderer() const { return _renderer.get(); }

    float getContentScaleFactor() const override { return _contentScaleFactor; }
    void setContentScaleFactor(float factor) { _contentScaleFactor = factor; }

    // Makes the view's context current; false (logged) when it cannot.
    bool makeContextCurrent();
    // Ends the frame: discards what need not survive, presents the colour.
    void swapBuffers();
    // The back buffer's age in swaps (0: unknown), what the next swap
    // changes (empty: all), and the boxes the subviews draw over each frame;
    // rectangles in pixels, origin bottom left.
    int bufferAge() const;
    // Where the window keeps no frame (no buffer age, no preserved back
    // buffer, not shown by copy), the frame is kept in an offscreen target and copied to the
    // window at each present. Answers what is used, in words.
    std::string preparePartialRedraw(bool wanted);
    void setFrameDamage(bool full, const std::vector<Rect>& rects);
    // This frame's damage as last set: null when it is all of the frame.
    const std::vector<Rect>* frameDamage() const { return _damageFull ? nullptr : &_damageRects; }
    // The subviews over the frame, drawn where it changed (once a frame).
    void drawOverlays();
    std::vector<OverlayBox> overlayBoxes();
    // RGBA8 pixels of a rectangle of the surface, bottom row first.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height) const;
    // SDL's id of the view's window.
    uint32_t windowId() const;
    // Puts the view's window on screen.
    void showSurface();

    void layoutSubviews() override;
    void didMoveToWindow() override;

    // Touches in points of the view.
    void touchesBegan(const std::vector<PlatformTouch>& touches);
    void touchesMoved(const std::vector<PlatformTouch>& touches);
    void touchesEnded(const std::vector<PlatformTouch>& touches);
    void touchesCancelled(const std::vector<PlatformTouch>& touches);

    // Text input.
    bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return _firstResponder; }
    bool hasText() const { return false; }
    void insertText(const std::string& text);
    void deleteBackward();
    void setMarkedText(const std::string& text);
    void unmarkText();
    const std::string& markedText() const { return _markedText; }
    const Rect& caretRect() const { return _caretRect; }

    // Keyboard notifications; frames in points of the view, origin top-left.
    void onUIKeyboardNotification(KeyboardNotification type, const Rect& begin, const Rect& end, float duration);
    bool isKeyboardShown() const { return _keyboardShown; }

    // WindowEventHandler.
    void onTouches(TouchPhase phase, const std::vector<PlatformTouch>& touches) override;
    // Text reaches the view only while it is the text responder.
    void onTextInput(const std::string& text) override;
    void onTextEditing(const std::string& text) override;
    void onDeleteBackward() override;
    void onResized() override;
    void onExposed() override;
    // Dispatched as an EventKeyboard on the director's event dispatcher.
    void onKey(int keyCode, bool pressed) override;

private:
    explicit GEEAGLView(const Rect& frame);
    bool setupSurface();
    // Collects the touches in batches of ten, in pixels, for the GL view.
    template <class Handle>
    void handOn(const std::vector<PlatformTouch>& touches, Handle handle);
    void keyboardNotificationsForTextInput(bool shown);

    std::unique_ptr<GEES2Renderer> _renderer;
    // This frame's damage (full until told otherwise) and whether the
    // overlays were drawn into it.
    bool _damageFull = true;
    std::vector<Rect> _damageRects;
    bool _overlaysDrawn = false;
    std::string _pixelformat;
    GLenum _depthFormat = 0;
    bool _preserveBackbuffer = false;
    Size _size;
    bool _discardFramebufferSupported = false;
    bool _multiSampling = false;
    unsigned int _requestedSamples = 0;
    float _contentScaleFactor = 1.0f;
    bool _isUseUITextField = true;
    bool _firstResponder = false;
    std::string _markedText;
    Rect _caretRect;
    Rect _originalRect;
    bool _keyboardShown = false;
};

}  // namespace ge
