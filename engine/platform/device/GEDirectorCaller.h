#pragma once
// Owns the display link that runs the director's main loop: one call every
// `interval` display refreshes, on the main run loop. Only one display link
// exists at a time; every start and every change of the interval builds a
// new one.
namespace ge {

class DisplayLink;

class GEDirectorCaller {
public:
    // Made on first use.
    static GEDirectorCaller* sharedDirectorCaller();
    // Stops the main loop and deletes the shared caller.
    static void destroy();

    // Replaces the display link with a new one on the main run loop.
    void startMainLoop();
    void stopMainLoop();
    // interval = int(seconds x 60), at least 1; then a new display link.
    void setAnimationInterval(double seconds);
    // One display-link call: the GL view's context is made current, then
    // the director's main loop runs.
    void doCaller(DisplayLink* displayLink);

    int interval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }
    // The current display link, null while stopped.
    DisplayLink* displayLink() const { return _displayLink; }

private:
    GEDirectorCaller() = default;
    ~GEDirectorCaller();

    DisplayLink* _displayLink = nullptr;
    int _interval = 1;
};

}  // namespace ge
