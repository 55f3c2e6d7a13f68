/*
 * Runs background music and the sound engine behind one shared manager, deciding from the mode
 * which session category applies and whether music may play. In one mode that depends on other
 * audio and stays provisional until the sound server's first reading, so starting music and the
 * getters go through followFirstReading, and early music waits on a scheduler step. Resigning
 * stops the channels and becoming active may restart them; an interruption takes the OpenAL
 * context away and resuming puts it back. The class lock covers creation and the static state, not
 * the instance methods.
 */
#include "audio/GSAudioManager.h"

#include <chrono>
#include <mutex>
#include <new>
#include <thread>

#include "audio/GSSoundEngine.h"
#include "base/Scheduler.h"
#include "base/Services.h"
#include "platform/linux/app/AssertionHandler.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/app/NotificationCenter.h"

namespace ge {

namespace {

// Class-level state, guarded by the class lock.
std::recursive_mutex s_managerLock;
GSAudioManager* s_sharedManager = nullptr;
GSAudioManagerMode s_configuredMode = kAMM_FxPlusMusicIfNoOtherAudio;
bool s_configured = false;
int s_state = GSAudioManager::kAMStateUninitialised;
// Set by initAsynchronously; end joins and deletes it.
std::thread* s_initThread = nullptr;

constexpr const char* kWillResignActive = "UIApplicationWillResignActiveNotification";
constexpr const char* kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kWillTerminate = "UIApplicationWillTerminateNotification";

// How long music asked for before the sound server's first reading waits
// for it.
constexpr auto kFirstReadingWait = std::chrono::milliseconds(500);
// The key of the scheduler's step that looks for the reading.
constexpr const char* kMusicWaitKey = "GSAudioManager.musicWait";

// Ten tries 500 ms apart, so a failing resume blocks its thread for about 5 seconds.
constexpr int kActivationRetries = 10;
constexpr auto kActivationRetryDelay = std::chrono::milliseconds(500);

}  // namespace

// Creation happens under the lock, so a thread asking meanwhile waits for the finished object. The
// lock is recursive because alloc takes it again.
GSAudioManager* GSAudioManager::sharedManager() {
    std::lock_guard<std::recursive_mutex> lock(s_managerLock);
    if (!s_sharedManager) {
        if (!s_configured) s_configuredMode = kAMM_FxPlusMusicIfNoOtherAudio;
        s_sharedManager = alloc(s_configuredMode);
        // Set before the notification, so an observer that asks reads the initialised state.
        s_state = kAMStateInitialised;
        NotificationCenter::getInstance()->postNotification(kCDN_AudioManagerInitialised);
    }
    return s_sharedManager;
}

int GSAudioManager::sharedManagerState() {
    std::lock_guard<std::recursive_mutex> lock(s_managerLock);
    return s_state;
}

// Takes effect when the shared manager is next created; an existing one keeps its mode. The choice
// survives end.
void GSAudioManager::configure(GSAudioManagerMode mode) {
    std::lock_guard<std::recursive_mutex> lock(s_managerLock);
    s_configuredMode = mode;
    s_configured = true;
}

void GSAsynchInitialiser::main() { GSAudioManager::sharedManager(); }

void GSAudioManager::initAsynchronously(GSAudioManagerMode mode) {
    std::lock_guard<std::recursive_mutex> lock(s_managerLock);
    if (s_state != kAMStateUninitialised) return;
    // Marked while the lock is held, so a second call returns above instead of starting another
    // thread. The new thread waits in sharedManager until this call lets go of the lock.
    s_state = kAMStateInitialising;
    configure(mode);
    s_initThread = new std::thread([] {
        GSAsynchInitialiser initialiser;
        initialiser.main();
    });
}

GSAudioManager* GSAudioManager::alloc(GSAudioManagerMode mode) {
    std::lock_guard<std::recursive_mutex> lock(s_managerLock);
    // The shared pointer is still null while sharedManager creates its instance, so this reports
    // only a further one.
    if (s_sharedManager)
        reportAssertionFailure("+[GSAudioManager alloc]", "Attempted to allocate a second instance of a singleton.");
    return new GSAudioManager(mode);
}

void GSAudioManager::end() {
    std::thread* initThread = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(s_managerLock);
        initThread = s_initThread;
        s_initThread = nullptr;
    }
    if (initThread) {
        // Joined without the lock, because the thread needs it to finish; holding it here would
        // deadlock.
        initThread->join();
        delete initThread;
    }
    std::lock_guard<std::recursive_mutex> lock(s_managerLock);
    // The pointer is cleared after the release, because the destructor compares it with this to
    // tell whether another manager remains.
    if (s_sharedManager) s_sharedManager->release();
    s_sharedManager = nullptr;
    s_state = kAMStateUninitialised;
}

GSAudioManager::GSAudioManager(GSAudioManagerMode mode) {
    AudioSession::getInstance()->setDelegate(this);
    _mode = mode;
    // The mode sets the session's category before the sound engine and the channels are created.
    setMode(mode);
    soundEngine_ = new GSSoundEngine();
    for (int i = 0; i < 2; ++i) audioSourceChannels_.push_back(new GSLongAudioSource());
    audioSourceChannels_[0]->setBackgroundMusic(true);
    backgroundMusic_ = audioSourceChannels_[0];
    // Only this channel reports to the manager, so the completion listener hears about background
    // music alone.
    backgroundMusic_->setDelegate(this);
    NotificationCenter::getInstance()->addObserver(this, kCDN_BadAlContext, [this] { badAlContextHandler(); });
}

GSAudioManager::~GSAudioManager() {
    stopBackgroundMusic();
    endMusicWait();
    // The observers capture this, so they must be gone before the object is.
    NotificationCenter::getInstance()->removeObserver(this);
    // A second instance going hands the session and the output back to the
    // shared manager.
    GSAudioManager* shared = s_sharedManager != this ? s_sharedManager : nullptr;
    // The session as it is: a manager that ends after the application does
    // not start it following the sound server again.
    AudioSession* session = AudioSession::getInstanceIfCreated();
    // Only a session that still reports here is handed over, and it is deactivated only when no
    // shared manager remains.
    if (session && session->delegate() == this) session->setDelegate(shared);
    if (session && !shared && session->setActive(false)) _audioSessionActive = false;
    // The channels' players go while the engine's context still exists.
    for (GSLongAudioSource* channel : audioSourceChannels_) channel->release();
    audioSourceChannels_.clear();
    backgroundMusic_ = nullptr;
    soundEngine_->release();
    if (shared && shared->soundEngine_->openALContext())
        AudioDevice::makeContextCurrent(shared->soundEngine_->openALContext());
}

// The named modes fix the category and the music choice at once. The default case depends on other
// audio and stays open until that has been read. Becoming active calls this again, so the default
// case is then decided afresh.
void GSAudioManager::setMode(int mode) {
    _mode = mode;
    _choiceFinal = true;
    switch (mode) {
        case kAMM_FxOnly:
            _audioSessionCategory = AudioSession::CATEGORY_AMBIENT;
            willPlayBackgroundMusic_ = false;
            break;
        case kAMM_FxPlusMusic:
            _audioSessionCategory = AudioSession::CATEGORY_SOLO_AMBIENT;
            willPlayBackgroundMusic_ = true;
            break;
        case kAMM_MediaPlayback:
            _audioSessionCategory = AudioSession::CATEGORY_PLAYBACK;
            willPlayBackgroundMusic_ = true;
            break;
        case kAMM_PlayAndRecord:
            _audioSessionCategory = AudioSession::CATEGORY_PLAY_AND_RECORD;
            willPlayBackgroundMusic_ = true;
            break;
        default: {
            // Until the session's first reading, as though nothing else played.
            const AudioSession::OtherAudio other = AudioSession::getInstance()->otherAudio();
            _choiceFinal = other.read;
            chooseForOtherAudio(other.playing);
            break;
        }
    }
    audioSessionSetCategory(_audioSessionCategory);
}

// Other audio playing means ambient and no music; silence means solo ambient with music. It is
// const because the const getters reach it through followFirstReading.
void GSAudioManager::chooseForOtherAudio(bool otherAudioPlaying) const {
    _audioSessionCategory = otherAudioPlaying ? AudioSession::CATEGORY_AMBIENT : AudioSession::CATEGORY_SOLO_AMBIENT;
    willPlayBackgroundMusic_ = !otherAudioPlaying;
}

// Settles the provisional choice once and returns at the top from then on, so getters may call it
// freely.
void GSAudioManager::followFirstReading() const {
    if (_choiceFinal) return;
    AudioSession* session = AudioSession::getInstance();
    const AudioSession::OtherAudio other = session->otherAudio();
    if (!other.read) return;
    _choiceFinal = true;
    chooseForOtherAudio(other.playing);
    // While resigned the session plays ambient; the choice is its again on
    // becoming active.
    if (!_resigned) session->setCategory(_audioSessionCategory);
}

// Tests answered, where followFirstReading needs read: an answer without a reading ends the wait
// but leaves the choice open.
bool GSAudioManager::firstReadingAwaited() const {
    return !_choiceFinal && !AudioSession::getInstance()->otherAudio().answered;
}

void GSAudioManager::awaitFirstReadingForMusic() {
    _musicAwaitsReading = true;
    // A new request restarts the 500 ms, while the scheduled step is added just once.
    _musicDeadline = std::chrono::steady_clock::now() + kFirstReadingWait;
    if (_musicWaitScheduler) return;
    Scheduler* scheduler = Services::getInstance()->getScheduler();
    if (!scheduler) {
        // With no scheduler nothing could end the wait, so the music starts on the provisional
        // choice.
        startAwaitedMusic();
        return;
    }
    // Retained so that endMusicWait can unschedule from the same object later.
    scheduler->retain();
    _musicWaitScheduler = scheduler;
    scheduler->schedule([this](float) { musicWaitStep(); }, this, 0.0f, false, kMusicWaitKey);
}

// Starts the music on the first answer or at the deadline, whichever comes first.
void GSAudioManager::musicWaitStep() {
    if (!_musicAwaitsReading) return endMusicWait();
    if (!firstReadingAwaited() || std::chrono::steady_clock::now() >= _musicDeadline) startAwaitedMusic();
}

void GSAudioManager::startAwaitedMusic() {
    if (!_musicAwaitsReading) return;
    // The wait ends before playing, so the same request cannot start twice. If the manager is
    // muted by now, the request is dropped and not kept for later.
    endMusicWait();
    if (willPlayBackgroundMusic() && !_mute) backgroundMusic_->play();
}

// May be called with no wait running. The member is cleared first, and the reference taken when
// the wait began is released after unscheduling.
void GSAudioManager::endMusicWait() {
    _musicAwaitsReading = false;
    if (!_musicWaitScheduler) return;
    Scheduler* scheduler = _musicWaitScheduler;
    _musicWaitScheduler = nullptr;
    scheduler->unschedule(kMusicWaitKey, this);
    scheduler->release();
}

bool GSAudioManager::willPlayBackgroundMusic() const {
    followFirstReading();
    return willPlayBackgroundMusic_;
}

const std::string& GSAudioManager::audioSessionCategory() const {
    followFirstReading();
    return _audioSessionCategory;
}

bool GSAudioManager::isOtherAudioPlaying() const { return AudioSession::getInstance()->isOtherAudioPlaying(); }

// An empty output route counts as muted.
bool GSAudioManager::isDeviceMuted() const { return AudioSession::getInstance()->currentRoute().empty(); }

bool GSAudioManager::audioSessionSetCategory(const std::string& category) {
    return AudioSession::getInstance()->setCategory(category);
}

bool GSAudioManager::audioSessionSetActive(bool active) {
    if (!AudioSession::getInstance()->setActive(active)) return false;
    // The flag follows the session only when the change succeeded.
    _audioSessionActive = active;
    return true;
}

GSLongAudioSource* GSAudioManager::audioSourceForChannel(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(audioSourceChannels_.size())) return nullptr;
    return audioSourceChannels_[channel];
}

// Returns null for a channel out of range, otherwise the source whatever became of the load.
GSLongAudioSource* GSAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    GSLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

bool GSAudioManager::isBackgroundMusicPlaying() const { return backgroundMusic_ && backgroundMusic_->isPlaying(); }

void GSAudioManager::setMute(bool mute) {
    // An unchanged value is not passed on, so a channel muted on its own keeps its state until the
    // manager's value changes.
    if (mute == _mute) return;
    _mute = mute;
    soundEngine_->setMute(mute);
    for (GSLongAudioSource* channel : audioSourceChannels_) channel->setMute(mute);
}

void GSAudioManager::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    soundEngine_->setEnabled(enabled);
    for (GSLongAudioSource* channel : audioSourceChannels_) channel->setEnabled(enabled);
}

void GSAudioManager::preloadBackgroundMusic(const std::string& filePath) { audioSourceLoad(filePath, kASC_Left); }

void GSAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    GSLongAudioSource* music = audioSourceLoad(filePath, kASC_Left);
    music->setNumberOfLoops(loop ? -1 : 0);
    // A new request discards a pause that belonged to earlier waiting music.
    _awaitedMusicPaused = false;
    // The file is already loaded, so only the start is put off.
    if (firstReadingAwaited()) return awaitFirstReadingForMusic();
    endMusicWait();
    if (willPlayBackgroundMusic() && !_mute) music->play();
}

void GSAudioManager::stopBackgroundMusic() {
    endMusicWait();
    _awaitedMusicPaused = false;
    if (backgroundMusic_) backgroundMusic_->stop();
}

void GSAudioManager::pauseBackgroundMusic() {
    // Waiting music has no playback to pause, so the wait is cancelled and the flag has resume
    // start it.
    if (_musicAwaitsReading) {
        endMusicWait();
        _awaitedMusicPaused = true;
        return;
    }
    backgroundMusic_->pause();
}

void GSAudioManager::resumeBackgroundMusic() {
    // This music never started, so it needs play and not resume, and waits again if the first
    // reading is still due.
    if (_awaitedMusicPaused) {
        _awaitedMusicPaused = false;
        if (firstReadingAwaited()) return awaitFirstReadingForMusic();
        if (willPlayBackgroundMusic() && !_mute) backgroundMusic_->play();
        return;
    }
    if (!willPlayBackgroundMusic() || _mute || !backgroundMusic_->paused()) return;
    backgroundMusic_->resume();
}

void GSAudioManager::rewindBackgroundMusic() { backgroundMusic_->rewind(); }

void GSAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
    backgroundMusicCompletionListener_ = std::move(listener);
}

void GSAudioManager::cdAudioSourceDidFinishPlaying(GSLongAudioSource*) {
    if (backgroundMusicCompletionListener_) backgroundMusicCompletionListener_();
}

void GSAudioManager::setResignBehavior(GSAudioManagerResignBehavior resignBehavior, bool autoHandle) {
    // Observers are added once, and a later call without autoHandle does not remove them; the
    // behaviour is updated either way. Without them the caller has to invoke the application
    // handlers itself.
    if (!_isObservingAppEvents && autoHandle) {
        NotificationCenter* center = NotificationCenter::getInstance();
        center->addObserver(this, kWillResignActive, [this] { applicationWillResignActive(); });
        center->addObserver(this, kDidBecomeActive, [this] { applicationDidBecomeActive(); });
        center->addObserver(this, kWillTerminate, [this] { applicationWillTerminate(); });
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void GSAudioManager::applicationWillResignActive() {
    if (_resignBehavior == kAMRBDoNothing) return;
    _resigned = true;
    // Music that waited for the first reading is taken as playing from its
    // start.
    const bool musicAwaited = _musicAwaitsReading;
    endMusicWait();
    audioSessionSetCategory(AudioSession::CATEGORY_AMBIENT);
    // Playing state and position are recorded before the stop at the end. Under another behaviour
    // nothing is recorded, so nothing restarts later.
    if (_resignBehavior == kAMRBStopPlay) {
        for (GSLongAudioSource* channel : audioSourceChannels_) {
            bool playing = channel->isPlaying();
            // Idle channels are set to false, which also clears a mark left from before.
            channel->setSystemPaused(playing);
            if (playing) channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
        }
        if (musicAwaited) {
            // Comes after the loop, which has just cleared the mark on the music channel because
            // it was not playing yet.
            backgroundMusic_->setSystemPaused(true);
            backgroundMusic_->setSystemPauseLocation(0.0);
        }
    }
    for (GSLongAudioSource* channel : audioSourceChannels_) channel->stop();
}

void GSAudioManager::applicationDidBecomeActive() {
    if (_resignBehavior == kAMRBDoNothing || !_resigned) return;
    // Cleared first, since followFirstReading changes the session's category only while not
    // resigned.
    _resigned = false;
    setMode(_mode);
    // setMode has just renewed the choice, so if other audio now rules out music, no channel
    // restarts.
    if (_resignBehavior == kAMRBStopPlay && willPlayBackgroundMusic_) {
        for (GSLongAudioSource* channel : audioSourceChannels_) {
            if (!channel->systemPaused()) continue;
            // The system-paused mark and the stored position are still in place when play runs;
            // the mark is cleared afterwards.
            channel->play();
            channel->setSystemPaused(false);
        }
    }
}

void GSAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

void GSAudioManager::beginInterruption() { audioSessionInterrupted(); }

void GSAudioManager::endInterruption() { audioSessionResumed(); }

void GSAudioManager::otherAudioLearned() {
    // The session answers "no other audio" until the sound server's first
    // answer: a choice made before it follows it (unless a getter did so
    // already), and music that started meanwhile (no server then, or one
    // slower than the wait) gives way.
    if (_mode != kAMM_FxPlusMusicIfNoOtherAudio) return;
    // The choice is settled first, so waiting music is tested against the final answer. If other
    // audio plays, nothing starts here and the last step stops music that began earlier.
    followFirstReading();
    startAwaitedMusic();
    if (!willPlayBackgroundMusic_) stopBackgroundMusic();
}

void GSAudioManager::audioSessionInterrupted() {
    // Repeated interruptions count as one, and a single resume ends them.
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (AudioDevice::currentContext()) {
        AudioDevice::makeContextCurrent(nullptr);
        // Reads, and so clears, any pending OpenAL error.
        alGetError();
    }
}

void GSAudioManager::audioSessionResumed() {
    if (!_interrupted) return;
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    // Sleeps on the calling thread between tries. The context below is restored even if activation
    // never succeeds.
    for (int retry = 0; !active && retry < kActivationRetries; ++retry) {
        std::this_thread::sleep_for(kActivationRetryDelay);
        active = audioSessionSetActive(true);
    }
    if (!AudioDevice::currentContext()) {
        AudioDevice::makeContextCurrent(soundEngine_->openALContext());
        alGetError();
    }
}

void GSAudioManager::badAlContextHandler() {
    // Acts only when an interruption left no current context; otherwise the notification changes
    // nothing.
    if (_interrupted && !AudioDevice::currentContext()) audioSessionResumed();
}

}  // namespace ge
