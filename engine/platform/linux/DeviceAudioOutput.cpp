/*
 * Plays the game's mix on OpenAL's default device from a thread of its own. The open call makes
 * the device and the loopback, then starts run, which makes the source and buffers, keeps them
 * filled and replaces a lost device. Once the thread runs, the output's AL objects are its own and
 * are used without a lock; _mutex guards the flags _quit, _quiet, _woken and _background, through
 * which other threads steer it. The thread must therefore be joined before another thread closes
 * the output.
 */
#include "platform/linux/DeviceAudioOutput.h"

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

// Five buffers of 512 frames: about 58 ms between the mix and the device.
constexpr int kChunkFrames = 512;
constexpr int kBufferCount = 5;
// One buffer lasts about 11.6 ms (58 / 5), so turns 4 ms apart come two or three times per buffer.
constexpr auto kServiceInterval = std::chrono::milliseconds(4);
constexpr auto kReopenInterval = std::chrono::milliseconds(500);

ALCdevice* device(void* handle) { return static_cast<ALCdevice*>(handle); }

std::mutex s_runningMutex;
// Never deleted, so an output destroyed late in the exit can still take itself off the list.
std::vector<DeviceAudioOutput*>* s_running = new std::vector<DeviceAudioOutput*>();

}  // namespace

// Outputs still running at exit stop their threads before OpenAL's own
// clean-up runs (it comes later, with the library's unloading).
void DeviceAudioOutput::stopAllAtExit() {
    std::vector<DeviceAudioOutput*> running;
    {
        std::lock_guard<std::mutex> lock(s_runningMutex);
        running = *s_running;
    }
    for (DeviceAudioOutput* output : running) output->stopThread();
}

std::unique_ptr<SystemAudioOutput> DeviceAudioOutput::open() {
    std::unique_ptr<DeviceAudioOutput> output(new DeviceAudioOutput());
    if (!output->openOutput()) return nullptr;
    if (!output->openLoopback()) {
        output->closeOutput();
        return nullptr;
    }
    static const bool s_stopsAtExit = std::atexit(stopAllAtExit) == 0;
    (void)s_stopsAtExit;
    {
        std::lock_guard<std::mutex> lock(s_runningMutex);
        s_running->push_back(output.get());
    }
    output->_background = inBackground();
    output->enlist();
    output->_thread = std::thread(&DeviceAudioOutput::run, output.get());
    return output;
}

DeviceAudioOutput::~DeviceAudioOutput() { end(); }

void DeviceAudioOutput::stopThread() {
    if (!_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    _thread.join();
}

void DeviceAudioOutput::end() {
    // The thread goes first, since it uses the device without a lock. A second call finds nothing
    // left to do, so the destructor may follow an explicit end.
    stopThread();
    {
        std::lock_guard<std::mutex> lock(s_runningMutex);
        s_running->erase(std::remove(s_running->begin(), s_running->end(), this), s_running->end());
    }
    closeOutput();
}

void DeviceAudioOutput::wake() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _woken = true;
    }
    _wake.notify_all();
}

void DeviceAudioOutput::backgroundChanged(bool background) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _background = background;
    }
    _wake.notify_all();
}

bool DeviceAudioOutput::openOutput() {
    ALCdevice* out = alcOpenDevice(nullptr);
    if (!out) return false;
    ALCcontext* context = alcCreateContext(out, nullptr);
    if (!context) {
        alcCloseDevice(out);
        return false;
    }
    const ALCchar* name = alcGetString(out, ALC_DEVICE_SPECIFIER);
    setName(name && *name ? name : "OpenAL output");
    _output = out;
    _outputContext = context;
    return true;
}

bool DeviceAudioOutput::prepareOutput() {
    ThreadContextScope scope(_outputContext);
    if (!scope.active()) return false;
    // Clears an older error, which the check below would otherwise take for its own.
    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        _source = 0;
        return false;
    }
    _buffers.assign(kBufferCount, 0);
    alGenBuffers(kBufferCount, _buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        _buffers.clear();
        return false;
    }
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    _freeBuffers = _buffers;
    _scratch.resize(static_cast<size_t>(kChunkFrames * kChannels));
    return true;
}

void DeviceAudioOutput::closeOutput() {
    if (!_output) return;
    {
        ThreadContextScope scope(_outputContext);
        // Deleting AL objects needs their context current. The block ends the scope before the
        // context is destroyed, and the context goes before the device, which cannot be closed
        // while it has one.
        if (scope.active()) deleteStreamingSource(_source, _buffers);
    }
    _source = 0;
    _buffers.clear();
    _freeBuffers.clear();
    if (_outputContext) alcDestroyContext(static_cast<ALCcontext*>(_outputContext));
    alcCloseDevice(device(_output));
    _outputContext = nullptr;
    _output = nullptr;
}

bool DeviceAudioOutput::serviceOutput(bool& quiet) {
    // Stays true if the query writes nothing, so only a reported disconnection counts as a loss.
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device(_output), ALC_CONNECTED, 1, &connected);
    if (connected != ALC_TRUE) return false;
    ThreadContextScope scope(_outputContext);
    if (!scope.active()) return false;
    reclaimPlayedBuffers(_source, _freeBuffers);
    quiet = false;
    for (ALuint buffer : _freeBuffers) {
        // The last buffer filled decides: mix returning true, then false, leaves quiet true. With
        // no buffer free, quiet stays false and the thread stays awake.
        quiet = !mix(_scratch.data(), kChunkFrames);
        alBufferData(buffer, AL_FORMAT_STEREO16, _scratch.data(),
                     static_cast<ALsizei>(_scratch.size() * sizeof(short)), kSampleRate);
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

void DeviceAudioOutput::silenceOutput() {
    ThreadContextScope scope(_outputContext);
    if (!scope.active()) return;
    // A stopped source counts its whole queue as played, so all buffers come back and the next
    // turn fills them with new sound.
    alSourceStop(_source);
    reclaimPlayedBuffers(_source, _freeBuffers);
    alGetError();
}

void DeviceAudioOutput::run() {
    bool ready = prepareOutput();
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        // Sleeps only with a working output; without one the loop goes on trying to reopen, even
        // in the background.
        if (_output && ready && (_quiet || _background) && !_woken) {
            lock.unlock();
            silenceOutput();
            lock.lock();
            // The wait checks its condition first, so a wake during silenceOutput is not lost. In
            // the background a wake is only remembered: _woken and _background both true keep
            // waiting, and the return to the foreground then ends the sleep. With _quiet true and
            // no wake, that return is not enough.
            _wake.wait(lock, [this] { return _quit || (_woken && !_background) || (!_quiet && !_background); });
        }
        _woken = false;
        lock.unlock();
        bool lost = false;
        bool back = false;
        bool quiet = false;
        if (_output) {
            // A failed first prepareOutput takes the same path as a vanished device.
            if (!ready || !serviceOutput(quiet)) {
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
        if (lost) setConnected(false);
        if (back) setConnected(true);
        lock.lock();
        // A sound started meanwhile keeps the output awake.
        _quiet = quiet && !_woken;
        _wake.wait_for(lock, _output ? kServiceInterval : kReopenInterval, [this] { return _quit; });
    }
    lock.unlock();
    closeOutput();
}

}  // namespace ge
