#pragma once
// The director owns one frame of the system and every service a frame needs:
// the scheduler, the action manager, the event dispatcher, the renderer, the
// texture cache, the debug console, the GL view and the stack of scenes. The
// display link calls mainLoop once per refresh: it computes the time step,
// steps the scheduler, switches scenes, lets the running scene queue its
// render commands, renders, swaps buffers and drains the autorelease pool.
// It also keeps the three matrix stacks and the projection.
//
// Main thread only; other threads reach the frame through
// Scheduler::performFunctionInMainThread.
#include <deque>

#include "base/Clock.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "scene/Scene.h"

namespace ge {

class ActionManager;
class AlertQueue;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scheduler;
class TextureCache;

class Director : public Ref {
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

    // The director; the first call creates and initialises it.
    static Director* getInstance() { return s_instance ? s_instance : createInstance(); }
    // The director when one exists, else null (nothing is created).
    static Director* getInstanceIfCreated() { return s_instance; }

    ~Director() override;
    virtual bool init();

    // Services.
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }
    Console* getConsole() const { return _console; }
    GLView* getOpenGLView() const { return _openGLView; }

    Scene* getRunningScene() const { return _runningScene; }
    float getDeltaTime() const { return _deltaTime; }
    double getAnimationInterval() const { return _animationInterval; }
    bool isPaused() const { return _paused; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    float getContentScaleFactor() const { return _contentScaleFactor; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }

    // Window size in points.
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    // The GL view's visible size, or zero without a view.
    Size getVisibleSize() const;

    // Visited after the scene every frame; retained. None by default.
    Node* getNotificationNode() const { return _notificationNode; }
    void setNotificationNode(Node* node);

    // The alerts shown over everything else each frame; null once the
    // director is being torn down.
    AlertQueue* getAlertQueue() const { return _alertQueue; }

    // Scenes.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);

    // Animation.
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;
    void pause();
    void resume();
    // The next main-loop pass tears the director down instead of drawing.
    void end();

    // GL view.
    void setOpenGLView(GLView* openGLView);
    void setGLDefaultValues();
    void setViewport();

    // Caches.
    void purgeCachedData();
    void initTextureCache();
    void destroyTextureCache();

    // One frame (see mainLoop).
    void drawScene();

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

    // Projection.
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    // Window height / 1.1566: the eye distance of the 3D projection.
    float getZEye() const;
    // projection top x model-view top; nothing without an output.
    void getGLToClipTransform(Mat4* transformOut) const;
    // A point of the GL view (origin top-left) in scene coordinates (origin
    // bottom-left, design points). Needs a GL view.
    Vec2 convertToGL(const Vec2& point) const;

    // Statistics: three lines in the bottom-left corner of the visible area
    // (frame rate and seconds per frame, GL draw calls, GL vertices) drawn
    // from the glyph image the program carries. createStatsLabel builds (or
    // rebuilds, keeping their texts) the labels; showStats runs each drawn
    // frame while the flag is set, calculateMPF after the buffer swap.
    void createStatsLabel();
    void showStats();
    void calculateMPF();
    float getFrameRate() const { return _frameRate; }

protected:
    Director();

    void setDefaultValues();
    void calculateDeltaTime();
    void setNextScene();
    void purgeDirector();
    std::deque<Mat4>& stackFor(MatrixStackType type) {
        if (type == MatrixStackType::PROJECTION) return _projectionMatrixStack;
        return type == MatrixStackType::TEXTURE ? _textureMatrixStack : _modelViewMatrixStack;
    }
    static void logUnbalancedPop(MatrixStackType type);

    bool _purgeDirectorInNextLoop = false;

    std::deque<Mat4> _modelViewMatrixStack;
    std::deque<Mat4> _projectionMatrixStack;
    std::deque<Mat4> _textureMatrixStack;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;

    float _deltaTime = 0.0f;

    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;

    double _animationInterval = 0.0;
    double _oldAnimationInterval = 0.0;

    // Statistics.
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    // Smoothed over frames: the frame time, and the counts last shown.
    float _smoothedDeltaTime = 0.016f;
    unsigned long _shownDrawCalls = 0;
    unsigned long _shownVertices = 0;

    bool _paused = false;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 0.0f;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    ClockTime* _lastUpdate = nullptr;
    bool _nextDeltaTimeZero = false;

    Projection _projection = Projection::_3D;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    AlertQueue* _alertQueue = nullptr;

    Renderer* _renderer = nullptr;
    Console* _console = nullptr;

private:
    // The GL view sets the window size when its design resolution changes.
    friend class GLView;

    // The one director, made on first use.
    static Director* s_instance;
    static Director* createInstance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
};

// The director of this system: driven by the display link.
class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;

    void setAnimationInterval(double interval) override;
    void stopAnimation() override;
    void startAnimation() override;
    void mainLoop() override;

    // True while the animation is stopped.
    bool isInvalid() const { return _invalid; }

protected:
    bool _invalid = false;
};

}  // namespace ge
