#pragma once
// The director owns one frame of the system and every service a frame needs:
// the scheduler, the action manager, the event dispatcher, the renderer, the
// texture cache, the debug console, the GL view and the stack of scenes. The
// display link calls mainLoop once per refresh: it computes the time step,
// steps the scheduler, switches scenes, lets the running scene queue its
// render commands, renders, swaps buffers and drains the autorelease pool.
// The services it makes, the matrix stacks and the projection's state are
// kept in base/Services.h, where the areas below reach them.
//
// Main thread only; other threads reach the frame through
// Scheduler::performFunctionInMainThread.

#include "base/Clock.h"
#include "base/Services.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "scene/Scene.h"

namespace ge {

class EventCustom;
class LabelAtlas;
class Node;

// The services' getters (getScheduler, getRenderer, getTextureCache,
// getOpenGLView, getWinSize, getContentScaleFactor, the matrix stacks, ...)
// come from Services.
class Director : public Services {
public:
    // The director; the first call creates and initialises it (and installs
    // it). A program whose services were made plain already (an area asked
    // before main installed the director) cannot have one: logged, aborted.
    static Director* getInstance() { return s_director ? s_director : createInstance(); }
    // The director when one exists, else null (nothing is created).
    static Director* getInstanceIfCreated() { return s_director; }
    // Chooses the director as the services the areas below make on first use
    // (Services::getInstance): a program with a frame calls it first in main.
    // Refused, with a log line, once plain services were made (false).
    static bool install();

    ~Director() override;
    virtual bool init();

    float getDeltaTime() const { return _deltaTime; }
    bool isPaused() const { return _paused; }
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }

    // The GL view's visible size, or zero without a view.
    Size getVisibleSize() const;

    // Visited after the scene every frame; retained. None by default.
    Node* getNotificationNode() const { return _notificationNode; }
    void setNotificationNode(Node* node);

    // Scenes.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);

    // Animation.
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    void pause();
    void resume();
    // The next main-loop pass tears the director down instead of drawing.
    void end();

    // GL view.
    void setOpenGLView(GLView* openGLView);
    void setGLDefaultValues();
    void setViewport() override;

    // Caches.
    void purgeCachedData();
    void initTextureCache();
    void destroyTextureCache();

    // One frame (see mainLoop).
    void drawScene() override;

    // Projection.
    void setProjection(Projection projection) override;
    Vec2 convertToGL(const Vec2& point) const override;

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
    bool isDefaultCameraVisiting() const override;
    void designResolutionChanged(const Size& size) override;

    bool _purgeDirectorInNextLoop = false;

    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;

    float _deltaTime = 0.0f;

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
    float _secondsPerFrame = 0.0f;

    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    ClockTime* _lastUpdate = nullptr;
    bool _nextDeltaTimeZero = false;

    Node* _notificationNode = nullptr;

private:
    // The one director, made on first use.
    static Director* createInstance();
    // The one director while it lives (the same as Services' instance).
    static Director* s_director;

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
