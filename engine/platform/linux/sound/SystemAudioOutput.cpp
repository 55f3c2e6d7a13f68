/*
 * Mixes the game's OpenAL contexts through a loopback device into 16-bit stereo frames that the
 * sound server's or the device's output plays. Starts, halts and ends of sources keep a list of
 * what plays, and from it mix() tells its caller whether the stream still has something to say or
 * may sleep. Ends are learned from OpenAL's source events or, for want of them, from a polling
 * thread. The loopback must be open before a context is created or mixed, and a context's events
 * end before the context does. A process-wide list of outputs carries connection and hold news,
 * the background state and the media role.
 */
#include "platform/linux/sound/SystemAudioOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "base/Log.h"
#include "platform/linux/sound/openal/ALCHandles.h"
#include "platform/linux/sound/openal/ALEvents.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/openal/DeviceAudioOutput.h"
#include "platform/linux/sound/RealtimeHandOff.h"
#include "platform/linux/sound/server/SoundServerConnection.h"
#include "platform/linux/sound/server/SoundServerOutput.h"

namespace ge {

namespace {

// Half a second: long enough that the stream's buffer holds only silence
// when it is corked, and that a pause between two clicks keeps it running.
constexpr long kQuietFramesBeforeSleep = SystemAudioOutput::kSampleRate / 2;
// How often the watch asks whether the sources it follows still play, where
// OpenAL's events do not tell.
constexpr auto kWatchInterval = std::chrono::milliseconds(100);
// Read once per context, in createContext: a change leaves the contexts that already exist as they
// are.
std::atomic<bool> s_useSourceEvents{true};

// Pairs of key and value, ended by a zero. They name the same rate, channels and sample type that
// openLoopback checks, and mix() relies on them for the size of its buffer.
const int kAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                           ALC_FREQUENCY,            SystemAudioOutput::kSampleRate, 0, 0};

struct Functions {
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
};

// Looked up once for the process. Without the loopback extension all three stay null, which
// available() turns into a refusal, so the code after it calls them unchecked.
const Functions& functions() {
    static const Functions f = [] {
        Functions r;
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return r;
        r.loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        r.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        r.formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        return r;
    }();
    return f;
}

// Every output that exists, the listener of their changes, and what every
// output follows.
struct Outputs {
    // Guards the fields below. It is not recursive, so it is released before the listener, end()
    // or a change hook of an output is called.
    std::mutex mutex;
    // Not owned: enlist() adds an output and its destructor takes it out.
    std::vector<SystemAudioOutput*> all;
    std::function<void()> listener;
    bool background = false;
    // The role of the default categories (ambient, solo ambient).
    std::string role = "music";
};

// Never destroyed: the handler registered with atexit and threads that still run may take its lock
// while statics are being torn down.
Outputs& outputs() {
    static Outputs* o = new Outputs();
    return *o;
}


}  // namespace

// 14 characters: Linux takes at most 15 for a thread's name, and pthread_setname_np refuses a
// longer one without cutting it.
const char* const SystemAudioOutput::kWatchThreadName = "ge-sound-watch";

void SystemAudioOutput::setSourceEventsUsed(bool used) { s_useSourceEvents = used; }

bool SystemAudioOutput::available() {
    const Functions& f = functions();
    return f.loopbackOpen && f.render && f.formatSupported && ThreadContextScope::supported();
}

// The sound server comes first. Once there is a connection for streams, the result of
// SoundServerOutput::open stands, null included: the plain device is opened just where there is no
// such connection.
std::unique_ptr<SystemAudioOutput> SystemAudioOutput::open() {
    if (!available()) return nullptr;
    if (std::shared_ptr<SoundServerConnection> connection =
            SoundServerConnection::shared(SoundServerConnection::Purpose::Streams))
        return SoundServerOutput::open(connection,
                                       SoundServerConnection::shared(SoundServerConnection::Purpose::Monitor));
    return DeviceAudioOutput::open();
}

// To be called after available() has said yes, since the function pointers are used unchecked. On
// failure _loopback is null again, so the destructor does not close the device a second time.
bool SystemAudioOutput::openLoopback() {
    // The sound threads hand their news over from now on.
    startHandOff();
    _loopback = functions().loopbackOpen(nullptr);
    if (_loopback && functions().formatSupported(alcDeviceOf(_loopback), kSampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT))
        return true;
    if (_loopback) alcCloseDevice(alcDeviceOf(_loopback));
    _loopback = nullptr;
    log("audio: OpenAL cannot mix for the sound output");
    return false;
}

// Outputs still running at exit end their threads before OpenAL's own
// clean-up runs (it comes later, with the library's unloading).
void SystemAudioOutput::endAllAtExit() { endAll(); }

void SystemAudioOutput::enlist() {
    // A static's initializer runs once, so the first output to enlist registers the exit handler
    // for all of them.
    static const bool s_endsAtExit = std::atexit(endAllAtExit) == 0;
    (void)s_endsAtExit;
    std::lock_guard<std::mutex> lock(outputs().mutex);
    outputs().all.push_back(this);
}

// The order matters: the watch thread goes first, as it makes contexts current, then the events,
// whose callbacks hold a pointer to this output, and the device last.
SystemAudioOutput::~SystemAudioOutput() {
    stopWatching();
    // Contexts left to the device: their events end before it goes.
    while (true) {
        void* context = nullptr;
        {
            std::lock_guard<std::mutex> watch(_watchMutex);
            if (_eventContexts.empty()) break;
            // Just the first is taken, and the lock let go, because endEvents takes it again. Each
            // call removes its context from the list, so the loop comes to an end.
            context = _eventContexts.front();
        }
        endEvents(context);
    }
    if (_loopback) alcCloseDevice(alcDeviceOf(_loopback));
    // An output that never enlisted was not counted by allConnected() or anyHeld(), so its end
    // changes nothing for the listener.
    bool wasListed = false;
    {
        std::lock_guard<std::mutex> lock(outputs().mutex);
        auto& all = outputs().all;
        auto it = std::find(all.begin(), all.end(), this);
        if (it != all.end()) {
            all.erase(it);
            wasListed = true;
        }
    }
    // A lost or held output that goes no longer keeps the others from
    // counting as connected and free.
    if (wasListed && (!connected() || held())) tellListener();
}

// Returns null when OpenAL makes no context, with nothing counted or followed. The mix lock covers
// the creation alone; events are set up after it is released, so that mixing goes on meanwhile.
void* SystemAudioOutput::createContext() {
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mixMutex);
        context = alcCreateContext(alcDeviceOf(_loopback), kAttributes);
        if (!context) return nullptr;
        ++_contexts;
    }
    // The output itself is the events' user: it was made before the
    // context's event thread.
    auto ended = [](ALenum, ALuint source, ALuint state, ALsizei, const ALchar*, void* user) {
        // Starts are left out: they come in through sourceStarted, which also knows the context.
        if (state != AL_PLAYING) static_cast<SystemAudioOutput*>(user)->sourceEnded(source);
    };
    bool told = false;
    if (s_useSourceEvents) {
        ThreadContextScope scope(context);
        told = scope.active() && setALEvents(ended, this, kSourceStateEvents);
    }
    std::lock_guard<std::mutex> watch(_watchMutex);
    if (told) {
        _eventContexts.push_back(context);
    } else {
        // One context without events is enough for the whole output to poll; the watch then asks
        // the sources of every context.
        _polls = true;
    }
    return context;
}

// Does nothing for a context that has no events or whose events were ended before, so
// destroyContext and the destructor may both call it.
void SystemAudioOutput::endEvents(void* context) {
    {
        std::lock_guard<std::mutex> watch(_watchMutex);
        auto it = std::find(_eventContexts.begin(), _eventContexts.end(), context);
        if (it == _eventContexts.end()) return;
        _eventContexts.erase(it);
    }
    // Waits for a callback under way, which may wait for the watch's lock.
    ThreadContextScope scope(context);
    if (scope.active()) setALEvents(nullptr, nullptr, kSourceStateEvents);
}

void SystemAudioOutput::destroyContext(void* context) {
    // Before either lock is taken: it waits for a callback that may itself want the watch's lock.
    endEvents(context);
    std::lock_guard<std::mutex> lock(_mixMutex);
    {
        // Taken inside the mix lock; keep that order wherever both are needed. Once the context's
        // sources are off the list, neither the watch nor sourceEnded makes it current again, and
        // it can be destroyed.
        std::lock_guard<std::mutex> watch(_watchMutex);
        _watched.erase(std::remove_if(_watched.begin(), _watched.end(),
                                      [context](const std::pair<void*, unsigned int>& w) { return w.first == context; }),
                       _watched.end());
        _playing.store(!_watched.empty(), std::memory_order_release);
    }
    alcDestroyContext(static_cast<ALCcontext*>(context));
    --_contexts;
}

// Fills `frames` stereo frames in any case and returns false once half a second has passed without
// a playing source. Were the rate 48000 and a call 480 frames, the 50th quiet call in a row would
// bring the count to 24000 and be the first to return false.
bool SystemAudioOutput::mix(short* out, int frames) {
    {
        // Contexts come and go under this lock, on another thread: that
        // moment's mix is silence rather than a wait.
        std::unique_lock<std::mutex> lock(_mixMutex, std::try_to_lock);
        if (lock.owns_lock() && _contexts > 0) {
            functions().render(alcDeviceOf(_loopback), out, frames);
        } else {
            std::fill(out, out + static_cast<size_t>(frames) * kChannels, short(0));
        }
    }
    // _started is taken and cleared at each mix. It catches a short sound that began and ended
    // between two mixes, when _playing is already false again; without it the count of quiet
    // frames would not start over.
    if (_started.exchange(false, std::memory_order_acq_rel) || _playing.load(std::memory_order_acquire)) {
        _quietFrames = 0;
    } else {
        _quietFrames += frames;
    }
    return _quietFrames < kQuietFramesBeforeSleep;
}

// Called after the source was started, so that a late sourceEnded finds it playing and keeps it. A
// source started again while followed stays a single entry, which one end removes.
void SystemAudioOutput::sourceStarted(void* context, unsigned int source) {
    {
        std::lock_guard<std::mutex> watch(_watchMutex);
        const std::pair<void*, unsigned int> entry(context, source);
        if (std::find(_watched.begin(), _watched.end(), entry) == _watched.end()) _watched.push_back(entry);
        _playing.store(true, std::memory_order_release);
        _started.store(true, std::memory_order_release);
        // The thread is made at the first start that needs polling, and not once stopWatching has
        // been called, as nobody might join it then.
        if (_polls && !_watcher.joinable() && !_watchEnded) _watcher = std::thread(&SystemAudioOutput::watch, this);
    }
    _watchWake.notify_all();
    wake();
}

// For a source its caller has stopped or paused: it is dropped without asking OpenAL for its
// state.
void SystemAudioOutput::sourceHalted(void* context, unsigned int source) {
    std::lock_guard<std::mutex> watch(_watchMutex);
    _watched.erase(std::remove(_watched.begin(), _watched.end(), std::pair<void*, unsigned int>(context, source)),
                   _watched.end());
    _playing.store(!_watched.empty(), std::memory_order_release);
}

// If source 3 plays in one context and has stopped in another, both entries are asked and just the
// stopped one goes. A source deleted since counts as stopped.
void SystemAudioOutput::sourceEnded(unsigned int source) {
    // The news may be older than a start since: the state tells, read under
    // the lock that the start's sourceStarted takes after it. Each context
    // numbers its own sources: those of that number are asked.
    auto stopped = [source](const std::pair<void*, unsigned int>& w) {
        if (w.second != source) return false;
        ThreadContextScope scope(w.first);
        ALint state = AL_STOPPED;
        if (alIsSource(source)) alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state != AL_PLAYING;
    };
    std::lock_guard<std::mutex> watch(_watchMutex);
    _watched.erase(std::remove_if(_watched.begin(), _watched.end(), stopped), _watched.end());
    _playing.store(!_watched.empty(), std::memory_order_release);
}

void SystemAudioOutput::watch() {
    pthread_setname_np(pthread_self(), kWatchThreadName);
    // Asked so that no error is raised: the error state is the context's,
    // shared with the thread that plays.
    auto stopped = [](const std::pair<void*, unsigned int>& w) {
        ThreadContextScope scope(w.first);
        if (!alIsSource(w.second)) return true;
        ALint state = AL_STOPPED;
        alGetSourcei(w.second, AL_SOURCE_STATE, &state);
        return state != AL_PLAYING;
    };
    std::unique_lock<std::mutex> lock(_watchMutex);
    while (!_watchEnded) {
        if (_watched.empty()) {
            _playing.store(false, std::memory_order_release);
            // With nothing to follow it sleeps without a timeout, until sourceStarted or
            // stopWatching notifies.
            _watchWake.wait(lock, [this] { return _watchEnded || !_watched.empty(); });
            continue;
        }
        // The condition looks at _watchEnded alone, so a new start does not cut the interval
        // short. The end of a sound is thus noticed about 100 ms late at most, little beside the
        // half second of quiet that mix() counts.
        _watchWake.wait_for(lock, kWatchInterval, [this] { return _watchEnded; });
        if (_watchEnded) break;
        // The lock stays held while the sources are asked, which keeps destroyContext from
        // destroying a context in the middle of it.
        _watched.erase(std::remove_if(_watched.begin(), _watched.end(), stopped), _watched.end());
        _playing.store(!_watched.empty(), std::memory_order_release);
    }
}

// May be called again, as endAll and then the destructor do: a joined thread is no longer
// joinable. The flag is set under the lock so that the watch cannot miss it between its check and
// its wait, and the join comes after the release, since the watch needs the lock to leave.
void SystemAudioOutput::stopWatching() {
    {
        std::lock_guard<std::mutex> watch(_watchMutex);
        _watchEnded = true;
    }
    _watchWake.notify_all();
    if (_watcher.joinable() && _watcher.get_id() != std::this_thread::get_id()) _watcher.join();
}

bool SystemAudioOutput::connected() const { return _connected.load(std::memory_order_acquire); }

bool SystemAudioOutput::held() const { return _held.load(std::memory_order_acquire); }

// Returns a copy, since setName may replace the string as soon as the lock is released.
std::string SystemAudioOutput::outputName() const {
    std::lock_guard<std::mutex> lock(_nameMutex);
    return _name;
}

bool SystemAudioOutput::ready() const { return _ready.load(std::memory_order_acquire); }

void SystemAudioOutput::setReady(bool ready) { _ready.store(ready, std::memory_order_release); }

void SystemAudioOutput::setName(const std::string& name) {
    std::lock_guard<std::mutex> lock(_nameMutex);
    _name = name;
}

void SystemAudioOutput::setConnected(bool connected) {
    // The exchange lets one caller alone see each change, so repeating a state brings no news.
    if (_connected.exchange(connected, std::memory_order_acq_rel) == connected) return;
    // Often on a sound thread: the listener posts to the main run loop, on
    // the hand-off's thread.
    handOff([](long, const char*) { tellListener(); });
}

// Unlike setConnected, runs the listener on the calling thread, before it returns.
void SystemAudioOutput::setHeld(bool held) {
    if (_held.exchange(held, std::memory_order_acq_rel) == held) return;
    tellListener();
}

// The listener is copied and called without the lock, so it may ask allConnected() or anyHeld(),
// which take it. It gets no arguments and has to ask for the state as it is by then.
void SystemAudioOutput::tellListener() {
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(outputs().mutex);
        listener = outputs().listener;
    }
    if (listener) listener();
}

SystemAudioOutput* SystemAudioOutput::ofDevice(void* handle) {
    std::lock_guard<std::mutex> lock(outputs().mutex);
    for (SystemAudioOutput* output : outputs().all) {
        if (output->_loopback == handle) return output;
    }
    return nullptr;
}

// True when there are no outputs at all; anyHeld() is false then.
bool SystemAudioOutput::allConnected() {
    std::lock_guard<std::mutex> lock(outputs().mutex);
    for (SystemAudioOutput* output : outputs().all) {
        if (!output->connected()) return false;
    }
    return true;
}

bool SystemAudioOutput::anyHeld() {
    std::lock_guard<std::mutex> lock(outputs().mutex);
    for (SystemAudioOutput* output : outputs().all) {
        if (output->held()) return true;
    }
    return false;
}

// An empty function turns the news off.
void SystemAudioOutput::setListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(outputs().mutex);
    outputs().listener = std::move(listener);
}

bool SystemAudioOutput::inBackground() {
    std::lock_guard<std::mutex> lock(outputs().mutex);
    return outputs().background;
}

std::string SystemAudioOutput::mediaRole() {
    std::lock_guard<std::mutex> lock(outputs().mutex);
    return outputs().role;
}

// The new state is stored before the outputs are told, so one that asks inBackground() from its
// hook gets the new answer, and can ask because the lock is released. Setting the same state again
// tells nobody.
void SystemAudioOutput::setAllInBackground(bool background) {
    std::vector<SystemAudioOutput*> all;
    {
        std::lock_guard<std::mutex> lock(outputs().mutex);
        if (outputs().background == background) return;
        outputs().background = background;
        all = outputs().all;
    }
    for (SystemAudioOutput* output : all) output->backgroundChanged(background);
}

// Works as setAllInBackground does: stored first, then told to a copy of the list without the
// lock.
void SystemAudioOutput::setAllMediaRoles(const std::string& role) {
    std::vector<SystemAudioOutput*> all;
    {
        std::lock_guard<std::mutex> lock(outputs().mutex);
        if (outputs().role == role) return;
        outputs().role = role;
        all = outputs().all;
    }
    for (SystemAudioOutput* output : all) output->mediaRoleChanged(role);
}

// The outputs stay listed; each leaves the list in its own destructor, which finds the watch
// thread already joined.
void SystemAudioOutput::endAll() {
    std::vector<SystemAudioOutput*> all;
    {
        std::lock_guard<std::mutex> lock(outputs().mutex);
        all = outputs().all;
    }
    for (SystemAudioOutput* output : all) {
        output->end();
        output->stopWatching();
    }
}

}  // namespace ge
