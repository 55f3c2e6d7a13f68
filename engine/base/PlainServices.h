#pragma once
// The services of a program that never installs the director (a tool, a test
// that only plays sounds, reads files or runs timers): Services::getInstance
// makes this set when no director was installed. It holds the scheduler, and
// the action manager and the event dispatcher (delivering from the start)
// where the program links the scene area; no GL view, renderer, texture
// cache, console or scene.
//
// There is no frame. What drives the program calls mainLoop, from its own
// loop or the platform's display link: each pass steps the scheduler (the
// action manager first) by the time since the pass before (the first: since
// the set was made), then drains the autorelease pool, as a director's pass
// does; drawScene draws nothing. The set lives until the program ends.
//
// Main thread only.
#include "base/Clock.h"
#include "base/Services.h"

namespace ge {

class PlainServices : public Services {
public:
    // What the scene area adds to a plain set: its action manager, stepped by
    // the scheduler, and its event dispatcher.
    struct Parts {
        ActionManager* actionManager = nullptr;
        EventDispatcher* eventDispatcher = nullptr;
    };
    using PartsMaker = Parts (*)(Scheduler& scheduler);
    // Set as the scene area is linked in (scene/EventDispatcher.cpp); a set
    // made before gets its parts then.
    static void setPartsMaker(PartsMaker maker);

    // Makes the set as the one instance (Services::getInstance calls it).
    static Services* create();

    void drawScene() override {}
    void mainLoop() override;
    // Without a view the point is left as it is.
    Vec2 convertToGL(const Vec2& point) const override { return point; }
    bool isDefaultCameraVisiting() const override { return true; }
    // Remembered; there is no window to make matrices for.
    void setProjection(Projection projection) override { _projection = projection; }
    void setViewport() override {}
    void designResolutionChanged(const Size& size) override { _winSizeInPoints = size; }

private:
    PlainServices();
    void addParts();

    ClockTime _lastPass;
};

}  // namespace ge
