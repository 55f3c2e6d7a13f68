/*
 * Opens, uses and closes OpenAL devices and contexts through a registry shared by the whole
 * process. The registry remembers which source opened each device, so later calls on a handle go
 * back to that source even after another one has been set. Source calls act on OpenAL first and
 * then tell the system output behind the calling thread's context, which needs this to know what
 * still plays. A scope can give one thread its own context for a while, and a loopback source
 * renders the mix on request instead of playing it.
 */
#include "platform/linux/sound/openal/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "base/Log.h"
#include "platform/linux/sound/openal/ALCHandles.h"
#include "platform/linux/sound/SystemAudioOutput.h"

namespace ge {

namespace {

// The system's default output. Where OpenAL allows, each device is a
// SystemAudioOutput, which outlives the system's output vanishing; otherwise
// the output device itself.
class DefaultAudioDeviceSource : public AudioDeviceSource {
public:
    // There are three outcomes. Without loopback support the plain device is returned and gets no
    // entry in `_outputs`, so the other methods fall back to the base class for it; a failed
    // output gives null; otherwise the loopback device is the handle and the key.
    void* openDevice() override {
        if (!SystemAudioOutput::available()) return alcOpenDevice(nullptr);
        std::unique_ptr<SystemAudioOutput> output = SystemAudioOutput::open();
        if (!output) return nullptr;
        // Read before the move below, which leaves `output` empty.
        void* handle = output->loopbackDevice();
        std::lock_guard<std::mutex> lock(_mutex);
        _outputs[handle] = std::move(output);
        return handle;
    }
    void* createContext(void* handle) override {
        if (SystemAudioOutput* output = find(handle)) return output->createContext();
        return AudioDeviceSource::createContext(handle);
    }
    void destroyContext(void* handle) override {
        // Only the context is passed in, so its device has to be asked for while the context still
        // exists.
        void* owner = alcGetContextsDevice(static_cast<ALCcontext*>(handle));
        if (SystemAudioOutput* output = find(owner)) return output->destroyContext(handle);
        AudioDeviceSource::destroyContext(handle);
    }
    void closeDevice(void* handle) override {
        // Declared outside the locked block so that the output is destroyed at the end of the
        // function, after the mutex is released. Calls on other devices need not wait for it to
        // shut down.
        std::unique_ptr<SystemAudioOutput> output;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            auto it = _outputs.find(handle);
            if (it != _outputs.end()) {
                output = std::move(it->second);
                _outputs.erase(it);
            }
        }
        // Reached with no output for a device opened plainly; that one is closed through OpenAL
        // directly.
        if (!output) AudioDeviceSource::closeDevice(handle);
    }
    std::string deviceName(void* handle) override {
        if (SystemAudioOutput* output = find(handle)) return output->outputName();
        return AudioDeviceSource::deviceName(handle);
    }
    bool outputReady(void* handle) override {
        SystemAudioOutput* output = find(handle);
        // A plain device has no stream to wait for and counts as ready.
        return !output || output->ready();
    }

private:
    // The output of an open device; it stays while the device is open.
    SystemAudioOutput* find(void* handle) {
        // The lock covers the lookup, not the use of the returned pointer, so a device must not be
        // closed while another call on it is still running.
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _outputs.find(handle);
        return it == _outputs.end() ? nullptr : it->second.get();
    }

    std::mutex _mutex;
    std::unordered_map<void*, std::unique_ptr<SystemAudioOutput>> _outputs;
};

// The mutex guards every other field here.
struct DeviceRegistry {
    std::mutex mutex;
    std::shared_ptr<AudioDeviceSource> source;
    // Each open device with the source that opened it.
    std::unordered_map<void*, std::shared_ptr<AudioDeviceSource>> open;
    // Taken when a device is opened and not refreshed afterwards; cleared once no device is open.
    std::string latestName;
};

DeviceRegistry& registry() {
    // Allocated and not deleted, so calls made while static objects are being destroyed at exit
    // still find it.
    static DeviceRegistry* r = new DeviceRegistry();
    return *r;
}

// The caller holds the registry's mutex. The default source is made on first need, and again after
// `setSource` was given null.
std::shared_ptr<AudioDeviceSource> currentSource(DeviceRegistry& r) {
    if (!r.source) r.source = std::make_shared<DefaultAudioDeviceSource>();
    return r.source;
}


}  // namespace

void AudioDeviceSource::closeDevice(void* handle) { alcCloseDevice(alcDeviceOf(handle)); }

void* AudioDeviceSource::createContext(void* handle) {
    return alcCreateContext(alcDeviceOf(handle), contextAttributes());
}

void AudioDeviceSource::destroyContext(void* handle) { alcDestroyContext(alcContextOf(handle)); }

std::string AudioDeviceSource::deviceName(void* handle) {
    const ALCchar* name = alcGetString(alcDeviceOf(handle), ALC_DEVICE_SPECIFIER);
    return name && *name ? name : "OpenAL output";
}

void AudioDevice::setSource(std::shared_ptr<AudioDeviceSource> source) {
    // Affects devices opened from now on; those already open keep their own source alive through
    // the shared pointer in `open`.
    DeviceRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.source = std::move(source);
}

void* AudioDevice::openDevice() {
    DeviceRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::shared_ptr<AudioDeviceSource> source = currentSource(r);
    // Runs with the registry locked, as does `deviceName` below, so a source must not call back
    // into registry functions of `AudioDevice` from either: the mutex is not recursive.
    void* handle = source->openDevice();
    if (!handle) return nullptr;
    r.open[handle] = source;
    r.latestName = source->deviceName(handle);
    return handle;
}

void AudioDevice::closeDevice(void* handle) {
    if (!handle) return;
    std::shared_ptr<AudioDeviceSource> source;
    {
        DeviceRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.open.find(handle);
        // An unknown handle, or one closed before, is ignored. As the entry is erased under the
        // lock, two threads closing the same handle cannot both reach the source.
        if (it == r.open.end()) return;
        source = it->second;
        r.open.erase(it);
        if (r.open.empty()) r.latestName.clear();
    }
    // Called after the lock is released, so a slow close does not hold up the rest of the audio
    // calls.
    source->closeDevice(handle);
}

void* AudioDevice::createContext(void* handle) {
    if (!handle) return nullptr;
    std::shared_ptr<AudioDeviceSource> source;
    {
        DeviceRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.open.find(handle);
        if (it != r.open.end()) source = it->second;
    }
    if (source) return source->createContext(handle);
    // A device that was not opened through the registry gets a context with OpenAL's default
    // attributes.
    return alcCreateContext(alcDeviceOf(handle), nullptr);
}

void AudioDevice::destroyContext(void* handle) {
    if (!handle) return;
    ALCdevice* owner = alcGetContextsDevice(alcContextOf(handle));
    std::shared_ptr<AudioDeviceSource> source;
    {
        DeviceRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.open.find(owner);
        if (it != r.open.end()) source = it->second;
    }
    if (source) {
        source->destroyContext(handle);
    } else {
        alcDestroyContext(alcContextOf(handle));
    }
}

bool AudioDevice::makeContextCurrent(void* handle) { return alcMakeContextCurrent(alcContextOf(handle)) == ALC_TRUE; }

void* AudioDevice::currentContext() { return alcGetCurrentContext(); }

void* AudioDevice::procAddress(const char* name) {
    return alcGetProcAddress(nullptr, name);
}

bool AudioDevice::outputReady(void* handle) {
    std::shared_ptr<AudioDeviceSource> source;
    {
        DeviceRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.open.find(handle);
        if (it != r.open.end()) source = it->second;
    }
    // A handle the registry does not know, null included, counts as ready.
    return !source || source->outputReady(handle);
}

bool AudioDevice::hasOpenDevice() {
    DeviceRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return !r.open.empty();
}

std::string AudioDevice::openDeviceName() {
    DeviceRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.latestName;
}

bool AudioDevice::outputsConnected() { return SystemAudioOutput::allConnected(); }

bool AudioDevice::outputsHeld() { return SystemAudioOutput::anyHeld(); }

void AudioDevice::setApplicationInBackground(bool background) { SystemAudioOutput::setAllInBackground(background); }

void AudioDevice::setMediaRole(const std::string& role) { SystemAudioOutput::setAllMediaRoles(role); }

void AudioDevice::endOutputs() { SystemAudioOutput::endAll(); }

void AudioDevice::setOutputListener(std::function<void()> listener) {
    SystemAudioOutput::setListener(std::move(listener));
}

namespace {

struct ThreadContextFunctions {
    PFNALCSETTHREADCONTEXTPROC set = nullptr;
    PFNALCGETTHREADCONTEXTPROC get = nullptr;
};

// Looked up once, on first use, so the log line appears at most once.
const ThreadContextFunctions& threadContextFunctions() {
    static const ThreadContextFunctions functions = [] {
        ThreadContextFunctions f;
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
            f.set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
            f.get = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        }
        if (!f.set || !f.get) {
            log("AudioDevice: no thread-local OpenAL contexts; music follows the current context");
            // Both pointers are set or neither is, which lets the callers test just one of them.
            f = ThreadContextFunctions();
        }
        return f;
    }();
    return functions;
}

}  // namespace

namespace {

// The calling thread's context (its own, else the process's) and the system
// output it plays on, if any.
SystemAudioOutput* callersOutput(ALCcontext*& context) {
    // A thread's own context takes precedence over the process's, as it does for the AL calls
    // themselves. Null means there is no context or its device is not a system output, and then
    // nobody is told.
    const ThreadContextFunctions& f = threadContextFunctions();
    context = f.get ? f.get() : nullptr;
    if (!context) context = alcGetCurrentContext();
    return context ? SystemAudioOutput::ofDevice(alcGetContextsDevice(context)) : nullptr;
}

void tellSourceHalted(unsigned int source) {
    ALCcontext* context = nullptr;
    if (SystemAudioOutput* output = callersOutput(context)) output->sourceHalted(context, source);
}

}  // namespace

void AudioDevice::playSource(unsigned int source) {
    // Started before it is reported, because `sourceStarted` expects a source that has already
    // been started.
    alSourcePlay(source);
    ALCcontext* context = nullptr;
    if (SystemAudioOutput* output = callersOutput(context)) output->sourceStarted(context, source);
}

void AudioDevice::stopSource(unsigned int source) {
    alSourceStop(source);
    tellSourceHalted(source);
}

void AudioDevice::pauseSource(unsigned int source) {
    alSourcePause(source);
    tellSourceHalted(source);
}

void AudioDevice::rewindSource(unsigned int source) {
    alSourceRewind(source);
    tellSourceHalted(source);
}

void AudioDevice::deleteSource(unsigned int source) {
    // The call reads the id through the pointer and leaves it unchanged, so the same number can be
    // reported afterwards.
    alDeleteSources(1, &source);
    tellSourceHalted(source);
}

ThreadContextScope::ThreadContextScope(void* handle) {
    const ThreadContextFunctions& f = threadContextFunctions();
    if (!handle || !f.set) return;
    // Null when the thread had no context of its own; restoring that makes the thread follow the
    // process's context again. Since the setting belongs to the thread, the scope must end on the
    // thread that began it, and nested scopes must end in reverse order.
    _previous = f.get();
    _set = f.set(alcContextOf(handle)) == ALC_TRUE;
}

bool ThreadContextScope::supported() { return threadContextFunctions().set != nullptr; }

ThreadContextScope::~ThreadContextScope() {
    if (_set) threadContextFunctions().set(alcContextOf(_previous));
}

// Any channel count but 1 becomes 2, so a request for 6 gives stereo.
LoopbackAudioDeviceSource::LoopbackAudioDeviceSource(int sampleRate, int channels)
    : _sampleRate(sampleRate), _channels(channels == 1 ? 1 : 2) {
    int i = 0;
    _attributes[i++] = ALC_FORMAT_CHANNELS_SOFT;
    _attributes[i++] = _channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    _attributes[i++] = ALC_FORMAT_TYPE_SOFT;
    _attributes[i++] = ALC_FLOAT_SOFT;
    _attributes[i++] = ALC_FREQUENCY;
    _attributes[i++] = _sampleRate;
    // The attributes are key and value pairs ended by a zero key. Three pairs fill indexes 0 to 5,
    // so the zero at index 6 ends the list and the last two are padding.
    _attributes[i++] = 0;
    _attributes[i++] = 0;
    _attributes[i++] = 0;
}

void* LoopbackAudioDeviceSource::openDevice() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        log("audio: the OpenAL implementation has no loopback device");
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return nullptr;
    ALCdevice* handle = open(nullptr);
    // `render` mixes the device opened last; a failed open leaves the earlier one in place.
    if (handle) _device = handle;
    return handle;
}

void LoopbackAudioDeviceSource::closeDevice(void* handle) {
    // Closing an older device leaves the current one rendering.
    if (handle == _device) _device = nullptr;
    alcCloseDevice(alcDeviceOf(handle));
}

// `frames` counts samples per channel, so 512 stereo frames need room for 1024 floats in `out`. On
// false nothing has been written to it.
bool LoopbackAudioDeviceSource::render(float* out, int frames) {
    if (!_device || frames <= 0) return false;
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(alcDeviceOf(_device), "alcRenderSamplesSOFT"));
    if (!renderSamples) return false;
    renderSamples(alcDeviceOf(_device), out, frames);
    return true;
}

// The order matters: OpenAL refuses to change the buffer of a playing source, and refuses to
// delete a buffer that a source still uses. So the source is stopped, emptied and deleted before
// its buffers go. The source's context must be current. Both arguments are reset, which makes a
// second call harmless.
void deleteStreamingSource(unsigned int& source, std::vector<unsigned int>& buffers) {
    if (source) {
        AudioDevice::stopSource(source);
        alSourcei(source, AL_BUFFER, 0);
        AudioDevice::deleteSource(source);
        source = 0;
    }
    if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    buffers.clear();
    // Clears any error left by the steps above, so that the next caller's check does not take it
    // for its own.
    alGetError();
}

}  // namespace ge
