/*
 * Plays what a mix callback delivers on OpenAL's default output device, and opens a device again
 * after the current one is lost. A DeviceFeed holds the device, its context, one streaming source
 * and a thread that pulls chunks from the callback, queues them, and sleeps while the mix is quiet
 * or the application is in the background. Other threads reach it by setting flags under its mutex
 * and signalling its condition. DeviceAudioOutput supplies the mix and turns loss and return of
 * the device into its connected state.
 */
#include "platform/linux/sound/openal/DeviceAudioOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>

#include "platform/linux/sound/openal/ALCHandles.h"
#include "platform/linux/sound/openal/ALBufferQueue.h"
#include "platform/linux/sound/openal/ALEvents.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/RealtimeHandOff.h"
#include "platform/linux/sound/RealtimeScheduling.h"

namespace ge {

namespace {

// Five buffers of 512 frames: about 58 ms between the mix and the device.
constexpr int kChunkFrames = 512;
constexpr int kOutputBufferCount = 5;
// The pause between turns when no buffer events come: one chunk, about 11.6 ms, well inside the 58
// ms queued.
constexpr auto kChunkTime = std::chrono::microseconds(1000000LL * kChunkFrames / SystemAudioOutput::kSampleRate);
constexpr auto kFirstReopen = std::chrono::milliseconds(500);
constexpr auto kLongestReopen = std::chrono::milliseconds(5000);

}  // namespace

const char* const DeviceFeed::kThreadName = "ge-sound-feed";

// The device is opened on the caller's thread, so that having none shows at once as null. Both
// callbacks later run on the feed's thread, without its mutex held.
std::unique_ptr<DeviceFeed> DeviceFeed::open(Mix mix, Status status, bool background) {
    std::unique_ptr<DeviceFeed> feed(new DeviceFeed(std::move(mix), std::move(status)));
    if (!feed->openOutput()) return nullptr;
    feed->_background = background;
    feed->_thread = std::thread(&DeviceFeed::run, feed.get());
    return feed;
}

DeviceFeed::~DeviceFeed() {
    if (_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _quit = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    // The thread closes the output as it ends, so this finds something to close only if no thread
    // was started.
    closeOutput();
}

void DeviceFeed::wake() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _woken = true;
    }
    _wake.notify_all();
}

void DeviceFeed::setBackground(bool background) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _background = background;
    }
    _wake.notify_all();
}

void DeviceFeed::played() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _played = true;
    }
    _wake.notify_all();
}

// Makes nothing current: each user of the context enters it through a ThreadContextScope.
bool DeviceFeed::openOutput() {
    ALCdevice* out = alcOpenDevice(nullptr);
    if (!out) return false;
    ALCcontext* context = alcCreateContext(out, nullptr);
    if (!context) {
        alcCloseDevice(out);
        return false;
    }
    const ALCchar* name = alcGetString(out, ALC_DEVICE_SPECIFIER);
    _name = name && *name ? name : "OpenAL output";
    _output = out;
    _outputContext = context;
    return true;
}

// On failure, what was already made stays for closeOutput(), which run() then calls.
bool DeviceFeed::prepareOutput() {
    ThreadContextScope scope(_outputContext);
    if (!scope.active()) return false;
    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        _source = 0;
        return false;
    }
    _buffers.assign(kOutputBufferCount, 0);
    alGenBuffers(kOutputBufferCount, _buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        _buffers.clear();
        return false;
    }
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    _freeBuffers = _buffers;
    _scratch.resize(static_cast<size_t>(kChunkFrames * SystemAudioOutput::kChannels));
    // When this yields false, run() polls by time instead of waiting for played().
    _events = setALEvents(
        [](ALenum, ALuint, ALuint, ALsizei, const ALchar*, void* user) { static_cast<DeviceFeed*>(user)->played(); },
        this, kBufferCompletedEvents | kSourceStateEvents);
    return true;
}

void DeviceFeed::closeOutput() {
    if (!_output) return;
    {
        // The callback holds a pointer to this feed, so it is removed first. The scope ends before
        // the context is destroyed, so that the context is no longer current here, and the device
        // is closed last because its contexts must be gone by then.
        ThreadContextScope scope(_outputContext);
        if (scope.active()) {
            if (_events) setALEvents(nullptr, nullptr, kBufferCompletedEvents | kSourceStateEvents);
            deleteStreamingSource(_source, _buffers);
        }
    }
    _events = false;
    _source = 0;
    _buffers.clear();
    _freeBuffers.clear();
    if (_outputContext) alcDestroyContext(static_cast<ALCcontext*>(_outputContext));
    alcCloseDevice(alcDeviceOf(_output));
    _outputContext = nullptr;
    _output = nullptr;
}

// False means the output is lost or its context cannot be entered. `quiet` tells of the last chunk
// mixed in this turn, and is false when no buffer was free.
bool DeviceFeed::serviceOutput(bool& quiet) {
    // Starts as true, so a query that writes nothing counts as connected.
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(alcDeviceOf(_output), ALC_CONNECTED, 1, &connected);
    if (connected != ALC_TRUE) return false;
    ThreadContextScope scope(_outputContext);
    if (!scope.active()) return false;
    reclaimPlayedBuffers(_source, _freeBuffers);
    quiet = false;
    for (ALuint buffer : _freeBuffers) {
        quiet = !_mix(_scratch.data(), kChunkFrames);
        alBufferData(buffer, AL_FORMAT_STEREO16, _scratch.data(),
                     static_cast<ALsizei>(_scratch.size() * sizeof(short)), SystemAudioOutput::kSampleRate);
        alSourceQueueBuffers(_source, 1, &buffer);
    }
    _freeBuffers.clear();
    ALint state = AL_PLAYING;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // Starting, or starved by a late turn of this thread.
    if (state != AL_PLAYING) alSourcePlay(_source);
    alGetError();
    return true;
}

void DeviceFeed::silenceOutput() {
    ThreadContextScope scope(_outputContext);
    if (!scope.active()) return;
    // Stopping marks every queued buffer as processed, so all of them can be taken back and the
    // next turn fills the whole queue afresh.
    alSourceStop(_source);
    reclaimPlayedBuffers(_source, _freeBuffers);
    alGetError();
}

void DeviceFeed::run() {
    pthread_setname_np(pthread_self(), kThreadName);
    // Asked for on a task of its own: the sound plays meanwhile, and the
    // feed's end cancels what still waits.
    prepareRealtimeThread();
    const RealtimeRequest realtime(currentThreadId(), "the sound thread");
    bool ready = prepareOutput();
    auto reopenPause = kFirstReopen;
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        // A pending wake skips the sleep, so a turn is mixed before silence is judged again.
        if (_output && ready && (_quiet || _background) && !_woken) {
            lock.unlock();
            silenceOutput();
            lock.lock();
            // Back in the foreground, the feed goes on by itself if the last mix had sound; after
            // a quiet one it needs wake(). A wake during the background stays in _woken until
            // then.
            _wake.wait(lock, [this] { return _quit || (_woken && !_background) || (!_quiet && !_background); });
            if (_quit) break;
        }
        _woken = false;
        _played = false;
        // Mixing, device calls and status reports run unlocked, so that wake(), played() and
        // setBackground() need not wait for them.
        lock.unlock();
        bool quiet = false;
        if (_output) {
            // A first preparation that failed is handled like a lost device.
            if (!ready || !serviceOutput(quiet)) {
                handOffLog("audio: the sound output %s is gone; opening one again when it can", _name.c_str());
                closeOutput();
                _status(false, _name);
                reopenPause = kFirstReopen;
            }
        } else if (openOutput()) {
            ready = prepareOutput();
            if (ready) {
                handOffLog("audio: the sound output is back on %s", _name.c_str());
                _status(true, _name);
            } else {
                closeOutput();
            }
        }
        lock.lock();
        // A sound started meanwhile keeps the output awake.
        _quiet = quiet && !_woken;
        // A quiet turn goes straight to the sleep above. Without an output `quiet` stays false, so
        // the reopening pause below is reached.
        if (_quiet || _quit) continue;
        if (!_output) {
            // Only the feed's end cuts this pause short. After a loss the pauses run 500, 1000,
            // 2000, 4000 and then 5000 ms.
            _wake.wait_for(lock, reopenPause, [this] { return _quit; });
            reopenPause = std::min<std::chrono::milliseconds>(reopenPause * 2, kLongestReopen);
        } else if (_events) {
            // Until the device has played a buffer (or the source stopped).
            _wake.wait(lock, [this] { return _quit || _played || _woken || _background; });
        } else {
            _wake.wait_for(lock, kChunkTime, [this] { return _quit; });
        }
    }
    lock.unlock();
    closeOutput();
}

std::unique_ptr<SystemAudioOutput> DeviceAudioOutput::open() {
    std::unique_ptr<DeviceAudioOutput> output(new DeviceAudioOutput());
    // Has to come before the feed, whose thread may call mix() as soon as it starts.
    if (!output->openLoopback()) return nullptr;
    DeviceAudioOutput* self = output.get();
    output->_feed = DeviceFeed::open([self](short* out, int frames) { return self->mix(out, frames); },
                                     [self](bool connected, const std::string& name) {
                                         // The name is kept on a loss and replaced when an output
                                         // is back.
                                         if (connected) self->setName(name);
                                         self->setConnected(connected);
                                     },
                                     inBackground());
    if (!output->_feed) return nullptr;
    output->setName(output->_feed->name());
    output->enlist();
    return output;
}

// The feed's callbacks use this object, so its thread must be joined before the members go.
DeviceAudioOutput::~DeviceAudioOutput() { end(); }

void DeviceAudioOutput::end() {
    // Held until the thread is joined, so that wake() and backgroundChanged() find either a live
    // feed or none. A second call does nothing.
    std::lock_guard<std::mutex> lock(_feedMutex);
    _feed.reset();
}

void DeviceAudioOutput::wake() {
    std::lock_guard<std::mutex> lock(_feedMutex);
    if (_feed) _feed->wake();
}

void DeviceAudioOutput::backgroundChanged(bool background) {
    std::lock_guard<std::mutex> lock(_feedMutex);
    if (_feed) _feed->setBackground(background);
}

}  // namespace ge
