#pragma once
// The shared owner of everything audible: it chooses the audio-session
// category from its mode, owns the sound engine and two long-audio channels
// (channel 0 is the background music), passes mute and enable on to all of
// them, and brings the OpenAL context back after an interruption.
//
// The default mode's choice (music only while no other program's audio is
// heard) follows the session's first reading of the sound server from the
// moment the session has it: the category and willPlayBackgroundMusic()
// choose from it when asked, before the session's news reaches the main
// thread. Music asked for before that reading starts when the reading comes
// (or the news that there is no server), and half a second after it was
// asked for at the latest, then plays as the default says: it never starts
// only to stop, and the thread that asks never waits. The frames' scheduler
// looks for the reading meanwhile (the director's, or the plain services' a
// program's own loop steps).
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "audio/GSAudioProtocols.h"
#include "audio/GSLongAudioSource.h"
#include "platform/linux/sound/AudioSession.h"

namespace ge {

class GSSoundEngine;
class Scheduler;

enum GSAudioManagerMode {
    kAMM_FxOnly = 0,  // effects only; music never plays
    kAMM_FxPlusMusic = 1,
    kAMM_FxPlusMusicIfNoOtherAudio = 2,  // the default
    kAMM_MediaPlayback = 3,
    kAMM_PlayAndRecord = 4,
};

enum GSAudioManagerResignBehavior {
    kAMRBDoNothing = 0,
    kAMRBStopPlay = 1,
    kAMRBStop = 2,
};

enum GSAudioSourceChannel {
    kASC_Left = 0,  // the background music
    kASC_Right = 1,
};

class GSAudioManager : public GSAudioInterruptProtocol,
                       public GSLongAudioSourceDelegate,
                       public AudioSessionDelegate {
public:
    static constexpr int kAMStateUninitialised = 0;
    static constexpr int kAMStateInitialising = 1;
    static constexpr int kAMStateInitialised = 2;

    // The shared manager, made on the first call (in the configured mode, or
    // kAMM_FxPlusMusicIfNoOtherAudio); "kCDN_AudioManagerInitialised" is then
    // posted.
    static GSAudioManager* sharedManager();
    static int sharedManagerState();
    // The mode of a manager created later.
    static void configure(GSAudioManagerMode mode);
    // Creates the shared manager on a thread of its own (only when none is
    // being or has been made); the state tells when it is ready.
    static void initAsynchronously(GSAudioManagerMode mode);
    // A new manager in the given mode. When the shared one exists the
    // assertion handler reports the second instance; it is made all the same.
    static GSAudioManager* alloc(GSAudioManagerMode mode);
    // Releases the shared manager.
    static void end();

    ~GSAudioManager() override;

    void setMode(int mode);
    int mode() const { return _mode; }
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    const std::string& audioSessionCategory() const;

    GSLongAudioSource* audioSourceForChannel(int channel) const;
    GSLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    GSLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    GSSoundEngine* soundEngine() const { return soundEngine_; }
    bool willPlayBackgroundMusic() const;
    bool isBackgroundMusicPlaying() const;

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // Music on channel 0.
    void preloadBackgroundMusic(const std::string& filePath);
    // Loads the file (back to the start when it is loaded already) and plays
    // it when music may play and the manager is not muted; before the
    // session's first reading, once that comes (see above).
    void playBackgroundMusic(const std::string& filePath, bool loop);
    // Music asked for waits for the session's first reading.
    bool backgroundMusicAwaitsReading() const { return _musicAwaitsReading; }
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    // Called when channel 0 finishes by itself; empty for none.
    void setBackgroundMusicCompletionListener(std::function<void()> listener);

    // Reacting to the application losing and regaining the foreground.
    void setResignBehavior(GSAudioManagerResignBehavior resignBehavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // Interruptions.
    void audioSessionInterrupted();
    void audioSessionResumed();
    bool interrupted() const { return _interrupted; }
    bool audioSessionActive() const { return _audioSessionActive; }

    // The session's calls.
    void beginInterruption() override;
    void endInterruption() override;
    void otherAudioLearned() override;
    // Channel 0's calls.
    void cdAudioSourceDidFinishPlaying(GSLongAudioSource* source) override;

private:
    explicit GSAudioManager(GSAudioManagerMode mode);
    void badAlContextHandler();
    // The default mode's category and music, with or without other audio.
    void chooseForOtherAudio(bool otherAudioPlaying) const;
    // A choice made before the session's first reading is made again from
    // it, once there is one.
    void followFirstReading() const;
    // Whether the choice of music waits for the session's first reading (or
    // for the news that there is no server).
    bool firstReadingAwaited() const;
    // Music asked for before the first reading: it starts once that comes,
    // or once the wait's bound passes (a step of the frames' scheduler
    // looks).
    void awaitFirstReadingForMusic();
    void musicWaitStep();
    // The music waited for starts now, as the choice says.
    void startAwaitedMusic();
    // Music waits no more (stopped, paused, the game resigned).
    void endMusicWait();

    GSSoundEngine* soundEngine_ = nullptr;
    GSLongAudioSource* backgroundMusic_ = nullptr;
    std::vector<GSLongAudioSource*> audioSourceChannels_;
    // The mode's choice; made again by the getters too, once the session's
    // first reading comes (main thread).
    mutable std::string _audioSessionCategory;
    mutable bool willPlayBackgroundMusic_ = false;
    // The choice is the mode's own, or was made from the session's reading.
    mutable bool _choiceFinal = true;
    int _mode = kAMM_FxPlusMusicIfNoOtherAudio;
    std::function<void()> backgroundMusicCompletionListener_;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool enabled_ = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kAMRBDoNothing;
    // Music asked for waits for the first reading until the deadline (in the
    // steady clock's time), looked for by a step of this scheduler (held
    // meanwhile).
    bool _musicAwaitsReading = false;
    std::chrono::steady_clock::time_point _musicDeadline;
    Scheduler* _musicWaitScheduler = nullptr;
    // Music paused while it waited: resumed, it is asked for again.
    bool _awaitedMusicPaused = false;
};

// Creates the shared manager off the main thread.
class GSAsynchInitialiser {
public:
    void main();
};

}  // namespace ge
