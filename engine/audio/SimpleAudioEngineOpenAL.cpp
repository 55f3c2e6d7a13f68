/*
 * Joins the audio manager, the sound engine and the buffer manager behind one object. Their
 * pointers are shared by all instances of the class: the constructor fills them, and end() or the
 * destructor clears them. Music calls go to the audio manager; an effect first has its path turned
 * into a buffer id, which the sound engine then plays. The operations use the pointers without
 * checking them, so an instance kept past end() must not be called.
 */
#include "audio/SimpleAudioEngineOpenAL.h"

#include <mutex>

#include "audio/GSAudioManager.h"
#include "audio/GSBufferManager.h"
#include "audio/GSSoundEngine.h"
#include "platform/linux/app/AssertionHandler.h"

namespace ge {

namespace {

// Recursive because sharedEngine holds it while calling alloc, which locks it again; a plain mutex
// would deadlock there.
std::recursive_mutex s_classLock;
SimpleAudioEngine* s_sharedEngine = nullptr;
// Taken by init, cleared when the engine goes.
GSAudioManager* s_audioManager = nullptr;
// Obtained from the audio manager, so end() doesn't release it separately.
GSSoundEngine* s_soundEngine = nullptr;
// Made by the first constructor to run and released in end().
GSBufferManager* s_bufferManager = nullptr;

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    // The pointer is assigned only after alloc returns, so making the shared engine doesn't
    // trigger the second-instance report.
    if (!s_sharedEngine) s_sharedEngine = alloc();
    return s_sharedEngine;
}

SimpleAudioEngine* SimpleAudioEngine::alloc() {
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    if (s_sharedEngine)
        reportAssertionFailure("+[SimpleAudioEngine alloc]", "Attempted to allocate a second instance of a singleton.");
    // The new object isn't stored here; only sharedEngine records it as the shared one.
    return new SimpleAudioEngine();
}

SimpleAudioEngine::SimpleAudioEngine() {
    // The order matters: the manager supplies the sound engine, which the buffer manager needs
    // when it is made.
    s_audioManager = GSAudioManager::sharedManager();
    s_soundEngine = s_audioManager->soundEngine();
    // A second instance shares the buffers already loaded.
    if (!s_bufferManager) s_bufferManager = new GSBufferManager(s_soundEngine);
}

SimpleAudioEngine::~SimpleAudioEngine() {
    // Only the end of the shared engine takes the stack's pointers away; a
    // second instance going leaves them to the shared one.
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    // When end() releases the shared engine, the shared pointer is already null, so this check
    // lets the clearing below go ahead.
    if (s_sharedEngine && s_sharedEngine != this) return;
    s_audioManager = nullptr;
    s_soundEngine = nullptr;
    s_bufferManager = nullptr;
}

void SimpleAudioEngine::end() {
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    s_audioManager = nullptr;
    // The buffer manager goes before the engine that it names.
    GSBufferManager* bufferManager = s_bufferManager;
    // Both pointers are copied to locals because the shared one is cleared before the release, and
    // the engine's destructor clears the buffer manager's.
    SimpleAudioEngine* engine = s_sharedEngine;
    s_sharedEngine = nullptr;
    if (bufferManager) bufferManager->release();
    if (engine) engine->release();
    s_bufferManager = nullptr;
    // Comes last, so the audio manager is still there while the buffer manager and the engine are
    // released.
    GSAudioManager::end();
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    s_audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    s_audioManager->playBackgroundMusic(filePath, loop);
}

// Loops by default, whereas the audio::SimpleAudioEngine facade defaults to playing once.
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }

void SimpleAudioEngine::stopBackgroundMusic() { s_audioManager->stopBackgroundMusic(); }

void SimpleAudioEngine::pauseBackgroundMusic() { s_audioManager->pauseBackgroundMusic(); }

void SimpleAudioEngine::resumeBackgroundMusic() { s_audioManager->resumeBackgroundMusic(); }

void SimpleAudioEngine::rewindBackgroundMusic() { s_audioManager->rewindBackgroundMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return s_audioManager->isBackgroundMusicPlaying(); }

bool SimpleAudioEngine::willPlayBackgroundMusic() { return s_audioManager->willPlayBackgroundMusic(); }

float SimpleAudioEngine::backgroundMusicVolume() { return s_audioManager->backgroundMusic()->volume(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    s_audioManager->backgroundMusic()->setVolume(volume);
}

// The effects volume is the sound engine's master gain, separate from the gain passed to a single
// playEffect call.
float SimpleAudioEngine::effectsVolume() { return s_soundEngine->masterGain(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { s_soundEngine->setMasterGain(volume); }

std::uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

std::uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                                            float gain) {
    int soundId = s_bufferManager->bufferForFile(filePath, true);
    // With -1 there is no buffer to play, so the sound engine isn't called. GS_NO_SOURCE isn't
    // produced here; it can only come back from playSound.
    if (soundId == -1) return GS_MUTE;
    return s_soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(std::uint32_t soundId) { s_soundEngine->stopSound(soundId); }

void SimpleAudioEngine::pauseEffect(std::uint32_t soundId) { s_soundEngine->pauseSound(soundId); }

void SimpleAudioEngine::resumeEffect(std::uint32_t soundId) { s_soundEngine->resumeSound(soundId); }

void SimpleAudioEngine::stopAllEffects() { s_soundEngine->stopAllSounds(); }

void SimpleAudioEngine::pauseAllEffects() { s_soundEngine->pauseAllSounds(); }

void SimpleAudioEngine::resumeAllEffects() { s_soundEngine->resumeAllSounds(); }

// Makes the same buffer request as playEffect without playing; the id is dropped, so a failed load
// isn't reported to the caller.
void SimpleAudioEngine::preloadEffect(const std::string& filePath) { s_bufferManager->bufferForFile(filePath, true); }

void SimpleAudioEngine::unloadEffect(const std::string& filePath) { s_bufferManager->releaseBufferForFile(filePath); }

void SimpleAudioEngine::setMute(bool mute) {
    // A repeated value stops here and doesn't reach the audio manager; setEnabled works the same
    // way.
    if (mute == mute_) return;
    mute_ = mute;
    s_audioManager->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    s_audioManager->setEnabled(enabled);
}

GSSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return nullptr;
    // Uses group 0, the same group playEffect takes its sources from.
    return s_soundEngine->soundSourceForSound(soundId, 0);
}

}  // namespace ge
