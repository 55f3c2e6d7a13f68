#pragma once
// The game's audio facade: one background music track and short sound
// effects, by file name. Names are resolved through the file service and
// handed to the platform audio engine; the first call of any operation brings
// the audio stack up. Main thread only.
#include <cstdint>
#include <string>

namespace audio {

class SimpleAudioEngine {
public:
    // The one facade, made on the first call and never destroyed; null only
    // when it cannot be allocated.
    static SimpleAudioEngine* getInstance();
    // Puts another facade in the place of the one getInstance gives (tests put
    // a recording subclass there); null puts the default back. Returns the
    // previous replacement, or null. The caller keeps what it sets.
    static SimpleAudioEngine* setInstance(SimpleAudioEngine* facade);

    virtual ~SimpleAudioEngine();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // `releaseData` changes nothing.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to [0, 1]; remembered until a track is loaded.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    // Clamped to [0, 1]; applies to every effect at once.
    virtual void setEffectsVolume(float volume);

    // The id of the playing sound (for the stop, pause and resume calls), or
    // GS_MUTE (0xFEEDBAB) when it did not start, or GS_NO_SOURCE (0xFEEDFAC)
    // when no source could play it.
    virtual std::uint32_t playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                     float gain = 1.0f);
    virtual void pauseEffect(std::uint32_t soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(std::uint32_t soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(std::uint32_t soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

protected:
    SimpleAudioEngine() = default;
};

}  // namespace audio
