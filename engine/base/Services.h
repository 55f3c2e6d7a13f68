#pragma once
// What every area of the engine reaches during a frame, held low so that no
// area calls up to reach it: the scheduler, the action manager, the event
// dispatcher, the renderer, the texture cache, the console, the GL view (and
// the surface the renderer draws to), the alert queue, the running scene, the
// content scale, the window size, the projection and the three matrix stacks.
//
// A program that installs the director (director/Director.h) gets it here: it
// makes the services, fills them in and runs the frame; what needs its frame
// loop or its GL view goes through the virtual functions below. A program
// that never installs it (a tool, a test that only plays sounds, reads files
// or runs timers) gets a plain set without a frame (base/PlainServices.h).
// The areas name the services' classes only by declaration here and include
// their headers themselves.
//
// Main thread only.
#include <deque>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace ge {

class ActionManager;
class AlertQueue;
class Console;
class EventDispatcher;
class FrameSurface;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Services : public Ref {
public:
    enum class Projection {
        _2D = 0,     // orthographic
        _3D = 1,     // perspective
        CUSTOM = 2,  // left to the listeners of "director_projection_changed"
    };

    enum class MatrixStackType {
        MODELVIEW = 0,
        PROJECTION = 1,
        TEXTURE = 2,
    };

    static const char* const EVENT_PROJECTION_CHANGED;  // "director_projection_changed"
    static const char* const EVENT_AFTER_DRAW;          // "director_after_draw"
    static const char* const EVENT_AFTER_VISIT;         // "director_after_visit"
    static const char* const EVENT_AFTER_UPDATE;        // "director_after_update"

    // The services; the first call makes them through the maker the program
    // installed (Director::install), else makes a plain set.
    static Services* getInstance() { return s_instance ? s_instance : make(); }
    // The services when they exist, else null (nothing is made).
    static Services* getInstanceIfCreated() { return s_instance; }
    // What getInstance calls while there are no services.
    static void setMaker(Services* (*maker)());

    // The device's accelerometer as the layers switch it: the director hands
    // down the platform's device; nothing happens before.
    static void setAccelerometerControl(void (*setEnabled)(bool), void (*setInterval)(float));
    static void setAccelerometerEnabled(bool enabled);
    static void setAccelerometerInterval(float interval);

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }
    Console* getConsole() const { return _console; }
    GLView* getOpenGLView() const { return _openGLView; }
    // The GL view as the renderer draws to it; null without a view.
    FrameSurface* getFrameSurface() const { return _frameSurface; }
    // The alerts shown over everything else each frame; null once the
    // director is being torn down.
    AlertQueue* getAlertQueue() const { return _alertQueue; }
    Scene* getRunningScene() const { return _runningScene; }

    float getContentScaleFactor() const { return _contentScaleFactor; }
    // Seconds between two frames, and the frames drawn so far (the shaders'
    // time).
    double getAnimationInterval() const { return _animationInterval; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    // Window size in points.
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const {
        return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
    }

    // ---- what the director does for the areas below it ----
    // One frame: input, scheduler, scene, renderer, buffer swap.
    virtual void drawScene() = 0;
    // One pass of the display link: a frame, or the teardown after end().
    virtual void mainLoop() = 0;
    // A point of the GL view (origin top-left) in scene coordinates (origin
    // bottom-left, design points). Needs a GL view.
    virtual Vec2 convertToGL(const Vec2& point) const = 0;
    // False while a camera other than the running scene's own is visiting.
    virtual bool isDefaultCameraVisiting() const = 0;
    // The projection matrices of the window size (nothing for CUSTOM), then
    // "director_projection_changed".
    virtual void setProjection(Projection projection) = 0;
    // The GL viewport over the window (nothing without a GL view).
    virtual void setViewport() = 0;
    // A GL view's design resolution became `size`: the window size, the
    // statistics and the GL defaults follow.
    virtual void designResolutionChanged(const Size& size) = 0;

    // Matrix stacks. A type outside the three is ignored; getMatrix answers
    // the model-view top for it.
    // Inline: every visited node pushes, loads and pops the model-view.
    void pushMatrix(MatrixStackType type) {
        std::deque<Mat4>& stack = stackFor(type);
        stack.push_back(stack.back());
    }
    void popMatrix(MatrixStackType type) {
        std::deque<Mat4>& stack = stackFor(type);
        if (stack.size() > 1) {
            stack.pop_back();
        } else {
            logUnbalancedPop(type);
        }
    }
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat) { stackFor(type).back() = mat; }
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type) const;
    void initMatrixStack();
    void resetMatrixStack();

    Projection getProjection() const { return _projection; }
    // Window height / 1.1566: the eye distance of the 3D projection.
    float getZEye() const;
    // projection top x model-view top; nothing without an output.
    void getGLToClipTransform(Mat4* transformOut) const;

protected:
    Services();
    ~Services() override;

    std::deque<Mat4>& stackFor(MatrixStackType type) {
        if (type == MatrixStackType::PROJECTION) return _projectionMatrixStack;
        return type == MatrixStackType::TEXTURE ? _textureMatrixStack : _modelViewMatrixStack;
    }
    static void logUnbalancedPop(MatrixStackType type);

    std::deque<Mat4> _modelViewMatrixStack;
    std::deque<Mat4> _projectionMatrixStack;
    std::deque<Mat4> _textureMatrixStack;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;
    TextureCache* _textureCache = nullptr;
    Console* _console = nullptr;
    GLView* _openGLView = nullptr;
    FrameSurface* _frameSurface = nullptr;
    AlertQueue* _alertQueue = nullptr;
    Scene* _runningScene = nullptr;

    Projection _projection = Projection::_3D;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    double _animationInterval = 0.0;
    unsigned int _totalFrames = 0;

    // The one instance: set by the director as it makes itself, cleared as
    // it goes; or the plain set, kept to the end.
    static Services* s_instance;

private:
    static Services* make();

    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
};

}  // namespace ge
