#pragma once
// The engine's view of the running application. The game derives its one
// delegate from it; the platform shell forwards the life-cycle calls to it.
#include "platform/ApplicationProtocol.h"

namespace ge {

class Application : public ApplicationProtocol {
public:
    // The one application, or null before the game's delegate exists.
    static Application* getInstance();

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Calls applicationDidFinishLaunching and, when it answers true, starts
    // the display link. Returns 0 either way.
    int run();

    // The display link calls the director every int(interval x 60) refreshes.
    void setAnimationInterval(double interval) override;

    // From the user's first preferred language; English when none matches.
    LanguageType getCurrentLanguage() override;
    // That language's code, at most two letters; the buffer is overwritten
    // by every call.
    const char* getCurrentLanguageCode() override;
    // A desktop is no pad: OS_IPHONE.
    Platform getTargetPlatform() override;
    // Opens http, https and mailto addresses with the desktop's handler;
    // true when the handler started.
    bool openURL(const std::string& url) override;

    // Called with the surface's size in pixels after it changed; nothing here.
    virtual void applicationScreenSizeChanged(int width, int height);
};

}  // namespace ge
