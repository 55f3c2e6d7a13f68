/*
 * Mixes the engine's sound on an OpenAL loopback device and plays the mix on the default output
 * from one thread per output. open() gets both devices, lists the output and only then starts
 * run(), which feeds the device while there is one and tries to open another while there is none.
 * _mutex guards the state that other threads read, and _mixMutex keeps contexts from coming or
 * going during a render. The process-wide list has its own mutex, which is taken before an
 * output's _mutex and not the other way round.
 */
#include "platform/linux/SystemAudioOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "base/Log.h"
#include "platform/linux/ALBufferQueue.h"
#include "platform/linux/AudioDevice.h"

namespace ge {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
// Five buffers of 512 frames: about 58 ms between the mix and the device.
constexpr int kChunkFrames = 512;
constexpr int kBufferCount = 5;
// One buffer of 512 frames lasts about 11.6 ms, so the thread looks more than twice while it plays
// and refills it long before the other four run out.
constexpr auto kServiceInterval = std::chrono::milliseconds(4);
constexpr auto kReopenInterval = std::chrono::milliseconds(500);

// The mix format must match what serviceOutput() gives the output: interleaved 16-bit stereo at
// kSampleRate. The first zero ends the list.
const int kAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                           ALC_FREQUENCY,            kSampleRate,     0,                    0};

struct Functions {
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
};

// Looked up once, on first use. Without the extension the pointers stay null, which available()
// tests before anything calls them.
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

// Every output that exists, and the listener of their changes.
struct Outputs {
    std::mutex mutex;
    std::vector<SystemAudioOutput*> all;
    std::function<void()> listener;
};

// Allocated and not deleted, so the list and its mutex still work in stopAllAtExit() and in
// destructors that run late in the exit.
Outputs& outputs() {
    static Outputs* o = new Outputs();
    return *o;
}

// The listener is copied under the lock and called outside it, so it may call allConnected() or
// setListener(), which take the same mutex.
void tellListener() {
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(outputs().mutex);
        listener = outputs().listener;
    }
    if (listener) listener();
}

ALCdevice* device(void* handle) { return static_cast<ALCdevice*>(handle); }

}  // namespace

// Outputs still open at exit stop their threads before OpenAL's own clean-up
// runs (it comes later, with the library's unloading).
void SystemAudioOutput::stopAllAtExit() {
    // The list is copied because joining under its mutex could deadlock: a thread that is ending
    // may still be in tellListener(), which needs that mutex.
    std::vector<SystemAudioOutput*> all;
    {
        std::lock_guard<std::mutex> lock(outputs().mutex);
        all = outputs().all;
    }
    for (SystemAudioOutput* output : all) output->stopThread();
}

// Does nothing when the thread was not started or has been joined already, as when the destructor
// follows the exit handler. The listener can run on this very thread, so it must not destroy the
// output: a thread cannot join itself.
void SystemAudioOutput::stopThread() {
    if (!_thread.joinable()) return;
    {
        // Set under the mutex that run() waits with, so the change cannot fall between its test of
        // _quit and its sleep.
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    _thread.join();
}

bool SystemAudioOutput::available() {
    const Functions& f = functions();
    return f.loopbackOpen && f.render && f.formatSupported && ThreadContextScope::supported();
}

std::unique_ptr<SystemAudioOutput> SystemAudioOutput::open() {
    if (!available()) return nullptr;
    std::unique_ptr<SystemAudioOutput> output(new SystemAudioOutput());
    if (!output->openOutput()) return nullptr;
    output->_loopback = functions().loopbackOpen(nullptr);
    if (!output->_loopback ||
        !functions().formatSupported(device(output->_loopback), kSampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        // Both devices are closed here and the fields cleared, so the destructor that runs on
        // return closes nothing twice.
        output->closeOutput();
        if (output->_loopback) alcCloseDevice(device(output->_loopback));
        output->_loopback = nullptr;
        log("audio: OpenAL cannot mix for the sound output");
        return nullptr;
    }
    static const bool s_stopsAtExit = std::atexit(stopAllAtExit) == 0;
    (void)s_stopsAtExit;
    {
        std::lock_guard<std::mutex> lock(outputs().mutex);
        outputs().all.push_back(output.get());
    }
    // Started last, because run() uses the devices at once. If its prepareOutput() fails, the
    // caller still has an output, which is then reported as lost and opened again.
    output->_thread = std::thread(&SystemAudioOutput::run, output.get());
    return output;
}

SystemAudioOutput::~SystemAudioOutput() {
    // The thread goes first: it renders from the loopback device and uses the output's context.
    stopThread();
    closeOutput();
    if (_loopback) alcCloseDevice(device(_loopback));
    // An output that failed in open() was not listed, so its end is not told.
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
    // A lost output that goes no longer keeps the others from counting as
    // connected.
    if (wasListed && !connected()) tellListener();
}

// The count of contexts decides in serviceOutput() between rendering and silence, so it changes
// only under _mixMutex. The context's attributes also give the loopback device its format.
void* SystemAudioOutput::createContext() {
    std::lock_guard<std::mutex> lock(_mixMutex);
    ALCcontext* context = alcCreateContext(device(_loopback), kAttributes);
    if (context) ++_contexts;
    return context;
}

// Waits for a render in progress. Call it once for each context that createContext() returned, or
// the count no longer fits.
void SystemAudioOutput::destroyContext(void* context) {
    std::lock_guard<std::mutex> lock(_mixMutex);
    alcDestroyContext(static_cast<ALCcontext*>(context));
    --_contexts;
}

bool SystemAudioOutput::connected() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _connected;
}

std::string SystemAudioOutput::outputName() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _name;
}

// True for an empty list too. It takes each output's _mutex while holding the list's, which is why
// setConnected() lets go of _mutex before it tells the listener.
bool SystemAudioOutput::allConnected() {
    std::lock_guard<std::mutex> lock(outputs().mutex);
    for (SystemAudioOutput* output : outputs().all) {
        if (!output->connected()) return false;
    }
    return true;
}

void SystemAudioOutput::setListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(outputs().mutex);
    outputs().listener = std::move(listener);
}

// Asks for the default device each time, so a reopened output may be on another one than before.
// The fields are set only once both device and context exist.
bool SystemAudioOutput::openOutput() {
    ALCdevice* out = alcOpenDevice(nullptr);
    if (!out) return false;
    ALCcontext* context = alcCreateContext(out, nullptr);
    if (!context) {
        alcCloseDevice(out);
        return false;
    }
    const ALCchar* name = alcGetString(out, ALC_DEVICE_SPECIFIER);
    std::lock_guard<std::mutex> lock(_mutex);
    _output = out;
    _outputContext = context;
    _name = name && *name ? name : "OpenAL output";
    return true;
}

// Runs on the output's thread. All buffers start out free, so the first serviceOutput() fills and
// queues all five.
bool SystemAudioOutput::prepareOutput() {
    ThreadContextScope scope(_outputContext);
    if (!scope.active()) return false;
    // Clears an older error, so the checks below speak only of the calls made here.
    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        _source = 0;
        return false;
    }
    _buffers.assign(kBufferCount, 0);
    alGenBuffers(kBufferCount, _buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        // No names were generated, so closeOutput() must not find any to delete.
        _buffers.clear();
        return false;
    }
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    _freeBuffers = _buffers;
    _scratch.resize(static_cast<size_t>(kChunkFrames * kChannels));
    return true;
}

// Goes from the inside out: source and buffers while their context exists, then the context, then
// its device. A second call returns at once. _name stays, so the last output can still be named.
void SystemAudioOutput::closeOutput() {
    if (!_output) return;
    {
        ThreadContextScope scope(_outputContext);
        if (scope.active()) deleteStreamingSource(_source, _buffers);
    }
    _source = 0;
    _buffers.clear();
    _freeBuffers.clear();
    if (_outputContext) alcDestroyContext(static_cast<ALCcontext*>(_outputContext));
    alcCloseDevice(device(_output));
    std::lock_guard<std::mutex> lock(_mutex);
    _outputContext = nullptr;
    _output = nullptr;
}

void SystemAudioOutput::setConnected(bool connected) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_connected == connected) return;
        _connected = connected;
    }
    tellListener();
}

bool SystemAudioOutput::serviceOutput() {
    // Preset to connected, so a device that does not answer the query is not taken for lost.
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device(_output), ALC_CONNECTED, 1, &connected);
    if (connected != ALC_TRUE) return false;
    ThreadContextScope scope(_outputContext);
    if (!scope.active()) return false;
    reclaimPlayedBuffers(_source, _freeBuffers);
    // Held over the whole refill, so the last context cannot go between the test of _contexts and
    // the render. Each free buffer takes 512 frames of the mix, so the mix moves on only as fast
    // as the device plays.
    std::lock_guard<std::mutex> mix(_mixMutex);
    for (ALuint buffer : _freeBuffers) {
        if (_contexts > 0) {
            functions().render(device(_loopback), _scratch.data(), kChunkFrames);
        } else {
            std::fill(_scratch.begin(), _scratch.end(), short(0));
        }
        // The size is in bytes: 512 frames of 2 samples of 2 bytes make 2048.
        alBufferData(buffer, AL_FORMAT_STEREO16, _scratch.data(),
                     static_cast<ALsizei>(_scratch.size() * sizeof(short)), kSampleRate);
        alSourceQueueBuffers(_source, 1, &buffer);
    }
    // All of them are queued now; one left in the list would be filled again while it waits to
    // play.
    _freeBuffers.clear();
    ALint state = AL_PLAYING;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // Starting, or starved by a late turn of this thread.
    if (state != AL_PLAYING) alSourcePlay(_source);
    alGetError();
    return true;
}

// _mutex is held only to test _quit and to wait. The work is done without it, since openOutput(),
// closeOutput(), outputName() and setConnected() lock it themselves.
void SystemAudioOutput::run() {
    bool ready = prepareOutput();
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        lock.unlock();
        bool lost = false;
        bool back = false;
        if (_output) {
            if (!ready || !serviceOutput()) {
                log("audio: the sound output %s is gone; opening one again when it can", outputName().c_str());
                closeOutput();
                lost = true;
            }
        } else if (openOutput()) {
            ready = prepareOutput();
            if (ready) {
                log("audio: the sound output is back on %s", outputName().c_str());
                back = true;
            } else {
                closeOutput();
            }
        }
        // Told after the devices have changed and with no lock held, so the listener may query
        // this output.
        if (lost) setConnected(false);
        if (back) setConnected(true);
        lock.lock();
        // After a loss _output is null, so the first try to reopen comes about 500 ms later.
        // Setting _quit ends either wait early.
        _wake.wait_for(lock, _output ? kServiceInterval : kReopenInterval, [this] { return _quit; });
    }
    lock.unlock();
    // Leaves nothing open for the destructor, and at exit frees the device before stopThread()
    // returns.
    closeOutput();
}

}  // namespace ge
