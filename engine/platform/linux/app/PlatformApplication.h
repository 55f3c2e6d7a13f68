#pragma once
// The running application of this platform, in place of the phone's
// application object and its main function: it owns the main run loop's
// event source, launches the delegate, runs the loop and turns the window's
// life cycle into the delegate's calls. Minimising is entering the
// background (the sound output sleeps meanwhile) and restoring is returning;
// closing the window runs the background path, then the termination call,
// then ends the loop. Going, it ends the audio session, the sound outputs and
// the connection to the sound server before the main run loop (a later
// application in the same process starts them again), and leaves the sound
// in the foreground.
#include <memory>
#include <string>

#include "math/Geometry.h"
#include "platform/linux/window/PlatformEvents.h"

namespace ge {

class SDLEventPump;

class PlatformApplicationDelegate {
public:
    virtual ~PlatformApplicationDelegate() = default;
    // False ends the application before its loop runs.
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
};

class PlatformApplication : public AppEventHandler {
public:
    // Posted through the default notification centre after the delegate
    // heard that the application entered the background.
    static const char* const kDidEnterBackgroundNotification;

    // The application while one exists.
    static PlatformApplication* shared();

    // `name` titles the windows. Only one application exists at a time.
    explicit PlatformApplication(const std::string& name);
    ~PlatformApplication() override;
    PlatformApplication(const PlatformApplication&) = delete;
    PlatformApplication& operator=(const PlatformApplication&) = delete;

    const std::string& getName() const { return _name; }

    // Calls the delegate's launch (the delegate is not owned); false when the
    // event queue could not start or the delegate refused.
    bool launch(PlatformApplicationDelegate* delegate);
    // Runs the main loop until terminate; returns the exit status.
    int run();
    // The close path (see above); once only.
    void terminate();
    bool isTerminated() const { return _terminated; }
    bool isInBackground() const { return _inBackground; }

    // The screen the shell sizes its window by, in points: a portrait area
    // of 3:4 that fits the desktop (768 x 1024 without a display), unless a
    // size was set.
    static Rect getMainScreenBounds();
    // Zero puts the default back.
    static void setMainScreenSize(const Size& size);

    // The interface orientation: 1 portrait (always, on a desktop), 2 upside
    // down, 3 landscape right, 4 landscape left. Settable for tests.
    static int getStatusBarOrientation();
    static void setStatusBarOrientation(int orientation);

    void onMinimised() override;
    void onRestored() override;
    void onCloseRequested() override;

private:
    void enterBackground();

    std::string _name;
    std::unique_ptr<SDLEventPump> _pump;
    PlatformApplicationDelegate* _delegate = nullptr;
    bool _inBackground = false;
    bool _terminated = false;
};

}  // namespace ge
