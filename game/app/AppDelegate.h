#pragma once
// The game's one application object. It owns the game context; the launch
// sets up the GL view's design resolution, runs the context's start-up work,
// shows the launch image and the first scene; the background and foreground
// calls hand over to the context and stop and restart the director's
// animation.
#include <memory>

#include "platform/Application.h"

namespace app {
class GameContext;
}

class AppDelegate : public ge::Application {
public:
    // The game's window title and the name of its GL view.
    static const char* const kTitle;  // "Quorvel: Varn"
    // The world the game is designed for, in points.
    static constexpr float kDesignWidth = 1022.0f;
    static constexpr float kDesignHeight = 1363.0f;

    // Chooses the director as the engine's services (Director::install), the
    // first thing main does. When that is refused (the services were made
    // before, by an area asked for them first), says so on standard error in
    // one line and answers false: the start cannot go on.
    static bool installDirector();

    // Creates the game context and with it the game's services.
    AppDelegate();
    ~AppDelegate() override;

    // The launch's work that needs no window, started before the window
    // opens (see app::GameContext::prepareLaunch).
    void prepareLaunch();
    // 8 bits for each colour and alpha, 24 depth bits, 8 stencil bits.
    void initGLContextAttrs() override;
    // Always true.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The window changed size: the GL view takes the new size and the design
    // resolution is fitted to it again (the no-border policy).
    void applicationScreenSizeChanged(int width, int height) override;

private:
    std::unique_ptr<app::GameContext> _context;
};
