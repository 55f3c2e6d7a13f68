#pragma once
// What the engine asks of the running application: the life-cycle calls
// that the game's delegate implements, the animation interval that drives
// the display link, and questions about the device.
#include <string>

namespace ge {

enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
};

class ApplicationProtocol {
public:
    enum class Platform {
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // Destroys the script-engine holder, then the autorelease pools.
    virtual ~ApplicationProtocol();

    // Sets up the first scene; false when the application cannot start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(double interval) = 0;
    // Sets the GL context attributes before any surface exists; nothing by default.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace ge
