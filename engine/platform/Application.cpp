/*
 * Keeps the pointer to the running application and answers the engine's questions about language,
 * platform and web addresses. Constructing the game's delegate sets the pointer; run then launches
 * the game and starts the main loop through GEDirectorCaller, which also receives the animation
 * interval. Both language queries ask for the user's first language anew on each call.
 */
#include "platform/Application.h"

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/ScriptEngineManager.h"
#include "platform/device/GEDirectorCaller.h"
#include "platform/linux/desktop/LinuxLocale.h"
#include "platform/linux/desktop/UrlOpener.h"

namespace ge {

namespace {

Application* s_sharedApplication = nullptr;

struct LanguageCode {
    const char* code;
    LanguageType type;
};

// In the order they are compared.
const LanguageCode kLanguages[] = {
    {"zh", LanguageType::CHINESE},   {"en", LanguageType::ENGLISH},    {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN},  {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},
};

}  // namespace

// Runs after the destructors of the derived classes, so the game's delegate has already cleaned up
// while the script engine and the pools still existed.
ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

Application* Application::getInstance() { return s_sharedApplication; }

Application::Application() { s_sharedApplication = this; }

Application::~Application() {
    // The latest application constructed holds the pointer, so destroying an earlier one must not
    // clear it.
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

int Application::run() {
    if (applicationDidFinishLaunching()) GEDirectorCaller::sharedDirectorCaller()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(double interval) {
    GEDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

LanguageType Application::getCurrentLanguage() {
    const std::string code = firstLanguageCode();
    for (const LanguageCode& language : kLanguages) {
        // The whole code has to match: an empty or longer one falls through to English.
        if (code == language.code) return language.type;
    }
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode() {
    // Static, so that the returned pointer outlives the call. Missing letters become terminators:
    // an empty language gives an empty string.
    static char code[3];
    const std::string language = firstLanguageCode();
    code[0] = language.size() > 0 ? language[0] : '\0';
    code[1] = language.size() > 1 ? language[1] : '\0';
    code[2] = '\0';
    return code;
}

Application::Platform Application::getTargetPlatform() { return Platform::OS_IPHONE; }

bool Application::openURL(const std::string& url) { return openUrlWithDesktop(url); }

void Application::applicationScreenSizeChanged(int width, int height) {
    (void)width;
    (void)height;
}

}  // namespace ge
