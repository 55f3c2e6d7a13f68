#pragma once
// Owns the root view of a window and hears about changes of its size (the
// rotations of a phone), in place of the phone's view controller.
#include "platform/linux/window/PlatformView.h"

namespace ge {

class PlatformViewController {
public:
    PlatformViewController() = default;
    virtual ~PlatformViewController();
    PlatformViewController(const PlatformViewController&) = delete;
    PlatformViewController& operator=(const PlatformViewController&) = delete;

    PlatformView* getView() const { return _view; }
    // Retained.
    void setView(PlatformView* view);

    // Called after the view's size changed; the value is the interface
    // orientation before the change.
    virtual void didRotateFromInterfaceOrientation(int fromOrientation) { (void)fromOrientation; }

private:
    PlatformView* _view = nullptr;
};

}  // namespace ge
