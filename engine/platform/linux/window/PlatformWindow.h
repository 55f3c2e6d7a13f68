#pragma once
// A top-level window of this platform, in place of the phone's window: it
// shows the view of its root view controller, which brings the view's own
// system window (the GL surface) on screen.
#include <string>

#include "math/Geometry.h"

namespace ge {

class PlatformViewController;

class PlatformWindow {
public:
    explicit PlatformWindow(const Rect& frame) : _frame(frame) {}
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    const Rect& getFrame() const { return _frame; }

    // Owned from here on; the previous controller is deleted.
    void setRootViewController(PlatformViewController* controller);
    PlatformViewController* getRootViewController() const { return _rootViewController; }

    // Puts the root view into the window and shows it.
    void makeKeyAndVisible();
    bool isVisible() const { return _visible; }

private:
    Rect _frame;
    PlatformViewController* _rootViewController = nullptr;
    bool _visible = false;
};

}  // namespace ge
