#pragma once
// ge::SimpleAudioEngine, the platform side of the game's audio facade
// audio::SimpleAudioEngine (SimpleAudioEngine.h): music through the audio
// manager's channel 0, effects through the sound engine's group 0 with the
// buffer manager mapping file paths to buffers. The first use brings the
// whole audio stack up. Main thread only.
#include <cstdint>
#include <string>

#include "audio/GSAudioProtocols.h"

namespace ge {

class GSAudioManager;
class GSBufferManager;
class GSSoundEngine;
class GSSoundSource;

class SimpleAudioEngine : public GSAudioInterruptProtocol {
public:
    // The shared engine, made on the first call.
    static SimpleAudioEngine* sharedEngine();
    // A new engine on the shared audio manager. When the shared engine
    // exists the assertion handler reports the second instance; it is made
    // all the same.
    static SimpleAudioEngine* alloc();
    // Takes the stack down: the audio manager, the buffer manager and the
    // shared engine. A later call of sharedEngine starts afresh.
    static void end();

    ~SimpleAudioEngine() override;

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void playBackgroundMusic(const std::string& filePath);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);

    // The id of the playing sound, GS_MUTE or GS_NO_SOURCE.
    std::uint32_t playEffect(const std::string& filePath, bool loop);
    std::uint32_t playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(std::uint32_t soundId);
    void pauseEffect(std::uint32_t soundId);
    void resumeEffect(std::uint32_t soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // A source reserved for the caller with the file's sound (autoreleased),
    // or null.
    GSSoundSource* soundSourceForFile(const std::string& filePath);

private:
    SimpleAudioEngine();

    bool mute_ = false;
    bool enabled_ = true;
};

}  // namespace ge
