#pragma once
// The controller of the GL surface view, which fills the window.
#include <functional>
#include <utility>

#include "platform/linux/window/PlatformViewController.h"

class RootViewController : public ge::PlatformViewController {
public:
    // Tells the application the surface's new size in pixels, then runs the
    // callback (the shell lays the views over the game out again).
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void setAfterSizeChange(std::function<void()> callback) { _afterSizeChange = std::move(callback); }

private:
    std::function<void()> _afterSizeChange;
};
