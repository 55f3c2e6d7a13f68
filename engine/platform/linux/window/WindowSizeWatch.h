#pragma once
// Whether a window has kept the size of its last swap, through everything
// the window system has told since: the size changes SDL has read (an event
// watch counts them, a change and back included), and for a window of SDL's
// x11 driver those still waiting in the connection (a ConfigureNotify with
// another size, looked at without taking it or waiting for the server).
//
// A window whose back buffer is kept from frame to frame needs it: Mesa's
// software drivers take the window's size anew at the first drawing after a
// swap, and make a new, blank buffer when it changed. A resize by the window
// manager that lands after the game read its events is drawn, in part, into
// that buffer: the frame after such a resize must be drawn whole.
#include <atomic>
#include <cstdint>

struct _XDisplay;
union SDL_Event;

namespace ge {

class WindowSizeWatch {
public:
    // For an SDL_Window, from now until the watch goes.
    explicit WindowSizeWatch(void* sdlWindow);
    ~WindowSizeWatch();
    WindowSizeWatch(const WindowSizeWatch&) = delete;
    WindowSizeWatch& operator=(const WindowSizeWatch&) = delete;

    // A swap at `width` x `height` pixels (as SDL has the drawable's size).
    void swapped(int width, int height);
    // The last swap is not to be counted on (the X server refused it).
    void forgetSwap() { _swapped = false; }
    // Whether the window has kept the size of the last swap since: `width` x
    // `height` is its size as SDL has it now. False before the first swap.
    bool held(int width, int height);

private:
    static int onEvent(void* self, SDL_Event* event);

    uint32_t _windowId = 0;
    _XDisplay* _display = nullptr;  // an X11 window's
    unsigned long _xWindow = 0;
    bool _swapped = false;
    int _swappedWidth = 0, _swappedHeight = 0;
    std::atomic<unsigned> _sizeChanges{0};  // SDL's size changes of the window
    unsigned _sizeChangesAtSwap = 0;
};

}  // namespace ge
