#pragma once
// The game's one application object: the launch sets up the GL view's
// design resolution and the first scene; the background and foreground
// calls stop and restart the director's animation.
#include "platform/Application.h"

class AppDelegate : public ge::Application {
public:
    // The game's window title and the name of its GL view.
    static const char* const kTitle;  // "Quorvel Varn"
    // The world the game is designed for, in points.
    static constexpr float kDesignWidth = 1022.0f;
    static constexpr float kDesignHeight = 1363.0f;

    AppDelegate() = default;
    ~AppDelegate() override = default;

    // 8 bits for each colour and alpha, 24 depth bits, 8 stencil bits.
    void initGLContextAttrs() override;
    // Always true.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
