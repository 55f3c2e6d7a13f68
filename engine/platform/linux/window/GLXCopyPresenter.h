#pragma once
// A window drawn through GLX whose screen offers GLX_MESA_copy_sub_buffer,
// shown by copy: its back buffer is swapped only for the first frame and
// after a size change, so it keeps the frame; every other present copies
// only the changed boxes to the window, joined into a few (CopyBoxes).
//
// GLX's software back buffer takes the window's size from the X server once
// after each swap, when the next frame is first drawn into it; a copy that
// reaches outside it fails (an X error with shared memory, a read outside
// the buffer without). So a present copies only while the window's size has
// stayed what it was at the last swap through everything the X server has
// told since: the size changes SDL has read, and those still waiting in the
// connection (WindowSizeWatch). Otherwise it swaps, and the buffer takes the window's size
// anew. A present the X server refused (an X error, which the window
// catches: X11PresentErrors) is taken as a size change: the next present
// swaps, and the frame after it is drawn whole. Nothing here waits for the
// X server (Mesa's copy through shared memory does, once a box).
#include <memory>
#include <vector>

#include "platform/linux/window/WindowSizeWatch.h"

struct _XDisplay;

namespace ge {

class GLXCopyPresenter {
public:
    // For a window of SDL's x11 driver whose current context is GLX's; null
    // where its screen does not offer the copy.
    static std::unique_ptr<GLXCopyPresenter> find(void* sdlWindow);
    ~GLXCopyPresenter();
    GLXCopyPresenter(const GLXCopyPresenter&) = delete;
    GLXCopyPresenter& operator=(const GLXCopyPresenter&) = delete;

    // Whether the back buffer holds the frame last shown (not after a swap,
    // nor after a present the X server refused).
    bool holdsFrame() const { return _holdsFrame; }
    // Shows the frame; `damage`: its changed rectangles, {x, y, width,
    // height} each in pixels with the origin at the bottom left; empty: all.
    void present(const std::vector<int>& damage);

    // Takes the last present as refused by the X server (see above).
    void refused();

    // What the presents did.
    struct Counts {
        long long copies = 0;  // presents that copied
        long long swaps = 0;   // presents that swapped (first frame, new size)
    };
    const Counts& counts() const { return _counts; }

private:
    explicit GLXCopyPresenter(void* sdlWindow) : _sizeWatch(sdlWindow) {}
    void swap(int width, int height);

    void* _window = nullptr;  // the SDL_Window
    _XDisplay* _display = nullptr;
    unsigned long _drawable = 0;
    void* _copy = nullptr;  // glXCopySubBufferMESA
    // Whether the window kept the size of the last swap the X server took.
    WindowSizeWatch _sizeWatch;
    bool _holdsFrame = false;
    Counts _counts;
};

}  // namespace ge
