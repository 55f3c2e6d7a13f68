#pragma once
// Stands between the platform's drawing surface and the engine: the frame
// size in pixels, the design resolution in points, the scale factors and the
// viewport that map one onto the other under a resolution policy. It maps
// viewports and scissor boxes given in design points to pixels, and turns
// the surface's touches (pixels, platform identifiers) into ge::Touch
// objects with small reusable ids, sent as EventTouch events.
//
// The touch table (15 slots) is shared by all GL views. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "renderer/FrameSurface.h"
#include "renderer/OverlayBox.h"

namespace ge {

class GEEAGLView;

enum class ResolutionPolicy {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// Bits of the GL surface the views are made with.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

class GLView : public Ref, public FrameSurface {
public:
    // The most touches tracked at once.
    static constexpr int MAX_TOUCHES = 15;

    ~GLView() override;

    // Shuts the surface down and releases this view (the director's reference).
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // Shows or hides the text keyboard; nothing for a view without a surface.
    virtual void setIMEKeyboardState(bool open) { (void)open; }
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    // Reads pending platform events; nothing on this platform (the run loop
    // delivers them).
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // The frame size and the design size both become (width, height).
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoomFactor) { (void)zoomFactor; }
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float scaleFactor) {
        (void)scaleFactor;
        return false;
    }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The surface view, when the view has one.
    virtual GEEAGLView* getEAGLView() const { return nullptr; }

    // The part of the design area that shows on the frame, in points.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // Ignored when a side is 0; otherwise stores the size and the policy and
    // recomputes scales and viewport (updateDesignResolutionSize).
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    // glViewport / glScissor of a rectangle given in design points (nothing
    // before the GL entry points are loaded).
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The GL scissor box in design points.
    virtual Rect getScissorRect() const;

    // ---- frames drawn where they changed (rectangles in framebuffer pixels,
    // origin bottom left) ----
    // Swaps since the back buffer last held a frame: 1 when it holds the frame
    // before, 0 when its contents are unknown (a full frame is drawn).
    virtual int getBufferAge() { return 0; }
    // Called once, as the renderer is given the view: makes the surface
    // ready for frames drawn only where they changed (`wanted`) and answers
    // how in words (for the log line); empty for a view that has no surface
    // of its own.
    virtual std::string preparePartialRedraw(bool wanted) {
        (void)wanted;
        return {};
    }
    // Where the frame being drawn changed: all of it, or the rectangles. The
    // view draws its overlays only there and tells the window system.
    virtual void setFrameDamage(bool full, const std::vector<Rect>& rects) {
        (void)full;
        (void)rects;
    }
    // Draws what the view shows over the frame (overlays), where the frame
    // changed; swapBuffers draws them in full when this was not called.
    virtual void drawOverlays() {}
    // The boxes the overlays draw into.
    virtual std::vector<OverlayBox> getOverlayBoxes() const { return {}; }
    // While set, every scissor box set through this view stays inside it.
    void setScissorLimit(const Rect& limit) {
        _scissorLimit = limit;
        _hasScissorLimit = true;
    }
    void clearScissorLimit() { _hasScissorLimit = false; }

    virtual void setViewName(const std::string& viewName) { _viewName = viewName; }
    const std::string& getViewName() const { return _viewName; }

    // Touches from the surface: positions in pixels of the surface, origin
    // top-left; ids are the platform's.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // The attributes every surface is made with: {5, 6, 5, 0, 16, 0} until set.
    static void setGLContextAttrs(GLContextAttrs& glContextAttrs);
    static GLContextAttrs getGLContextAttrs();
    static GLContextAttrs _glContextAttrs;

protected:
    GLView();

    // Scales and viewport from the frame, the design size and the policy;
    // then the director's window size, statistics and GL defaults follow.
    void updateDesignResolutionSize();
    // eventCode: EventTouch::EventCode ENDED or CANCELLED.
    void handleTouchesOfEndOrCancel(int eventCode, int num, intptr_t ids[], float xs[], float ys[]);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
    Rect _scissorLimit;
    bool _hasScissorLimit = false;
};

}  // namespace ge
