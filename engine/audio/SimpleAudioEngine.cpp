/*
 * Forwards the game's audio calls to the shared ge::SimpleAudioEngine, keeping no audio state of
 * its own. On the way, file names become full paths and volumes are clamped; other arguments pass
 * through unchanged. getInstance picks the object that callers talk to: a replacement if one is
 * set, otherwise a default facade made on demand.
 */
#include "audio/SimpleAudioEngine.h"

#include <new>

#include "audio/SimpleAudioEngineOpenAL.h"
#include "files/FileUtils.h"

namespace audio {

namespace {

// The default facade and the replacement are kept apart, so removing a replacement brings back the
// same default object as before.
SimpleAudioEngine* s_facade = nullptr;
SimpleAudioEngine* s_replacement = nullptr;

// Asked anew on each call rather than cached, so the facade picks up the new engine after the
// platform one has been taken down with end().
ge::SimpleAudioEngine* platform() { return ge::SimpleAudioEngine::sharedEngine(); }

// The full path of a name; the name itself when the file service has none.
std::string fullPath(const char* filePath) {
    // A null name becomes an empty string, because building a std::string from null is undefined.
    std::string name = filePath ? filePath : "";
    ge::FileUtils* files = ge::FileUtils::getInstance();
    return files ? files->fullPathForFilename(name) : name;
}

// Between 0 and 1; not a number counts as 1.
float clampVolume(float volume) {
    // Both comparisons are false for NaN, so it falls through to the last return together with
    // values of 1 and above: 0.4 stays 0.4, -2 gives 0, 1.7 gives 1.
    if (volume < 1.0f && volume > 0.0f) return volume;
    if (volume <= 0.0f) return 0.0f;
    return 1.0f;
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (s_replacement) return s_replacement;
    if (!s_facade) s_facade = new (std::nothrow) SimpleAudioEngine();
    return s_facade;
}

SimpleAudioEngine* SimpleAudioEngine::setInstance(SimpleAudioEngine* facade) {
    SimpleAudioEngine* previous = s_replacement;
    // Neither the old nor the new replacement is deleted here, so a replacement must stay alive
    // until it is taken out again.
    s_replacement = facade;
    return previous;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    platform()->preloadBackgroundMusic(fullPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    platform()->playBackgroundMusic(fullPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) { platform()->stopBackgroundMusic(); }

void SimpleAudioEngine::pauseBackgroundMusic() { platform()->pauseBackgroundMusic(); }

void SimpleAudioEngine::resumeBackgroundMusic() { platform()->resumeBackgroundMusic(); }

void SimpleAudioEngine::rewindBackgroundMusic() { platform()->rewindBackgroundMusic(); }

bool SimpleAudioEngine::willPlayBackgroundMusic() { return platform()->willPlayBackgroundMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return platform()->isBackgroundMusicPlaying(); }

float SimpleAudioEngine::getBackgroundMusicVolume() { return platform()->backgroundMusicVolume(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    platform()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() { return platform()->effectsVolume(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { platform()->setEffectsVolume(clampVolume(volume)); }

// Pitch, pan and gain aren't clamped here, unlike the two volume setters.
std::uint32_t SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
    return platform()->playEffect(fullPath(filePath), loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(std::uint32_t soundId) { platform()->pauseEffect(soundId); }

void SimpleAudioEngine::pauseAllEffects() { platform()->pauseAllEffects(); }

void SimpleAudioEngine::resumeEffect(std::uint32_t soundId) { platform()->resumeEffect(soundId); }

void SimpleAudioEngine::resumeAllEffects() { platform()->resumeAllEffects(); }

void SimpleAudioEngine::stopEffect(std::uint32_t soundId) { platform()->stopEffect(soundId); }

void SimpleAudioEngine::stopAllEffects() { platform()->stopAllEffects(); }

void SimpleAudioEngine::preloadEffect(const char* filePath) { platform()->preloadEffect(fullPath(filePath)); }

// Resolved the same way as in preloadEffect and playEffect, so that the path matches the one the
// buffer was requested under.
void SimpleAudioEngine::unloadEffect(const char* filePath) { platform()->unloadEffect(fullPath(filePath)); }

}  // namespace audio
