#pragma once
// The controller of the GL surface view, which fills the window.
#include "platform/linux/PlatformViewController.h"

class RootViewController : public ge::PlatformViewController {
public:
    // Tells the application the surface's new size in pixels.
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
};
