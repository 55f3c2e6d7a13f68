#pragma once
// The OpenAL output device and its contexts. Every device the engine opens
// comes from one replaceable source: by default the system's output behind a
// SystemAudioOutput (a stream of the desktop's sound server, or OpenAL's
// default device, the null driver when ALSOFT_DRIVERS=null), which outlives
// the system's output vanishing; in tests a loopback device that hands the
// mixed samples back, or a source that has no device at all.
//
// With the outputs, the one place that includes the ALC headers: handles are
// passed as opaque pointers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ge {

class AudioDeviceSource {
public:
    virtual ~AudioDeviceSource() = default;
    // A newly opened device, or null when none can be had.
    virtual void* openDevice() = 0;
    // Attributes for contexts made on this source's devices: a 0-terminated
    // list, or null for none.
    virtual const int* contextAttributes() const { return nullptr; }
    virtual void closeDevice(void* device);
    // A context on the device with those attributes, and its end.
    virtual void* createContext(void* device);
    virtual void destroyContext(void* context);
    // The name of the output the device plays on.
    virtual std::string deviceName(void* device);
    // Whether the device's mix is taken now (see SystemAudioOutput::ready).
    virtual bool outputReady(void*) { return true; }
};

class AudioDevice {
public:
    // Replaces the source of later devices; null restores the default one.
    // Devices already open are closed by the source that opened them.
    static void setSource(std::shared_ptr<AudioDeviceSource> source);

    // Null when the source has no device.
    static void* openDevice();
    static void closeDevice(void* device);

    // A context on the device with the source's attributes; null on failure.
    static void* createContext(void* device);
    static void destroyContext(void* context);
    // Null makes no context current.
    static bool makeContextCurrent(void* context);
    static void* currentContext();

    // An extension function by name, or null when the implementation has none.
    static void* procAddress(const char* name);

    // Whether the output behind an open device takes its mix now: false
    // while its stream is on its way, when its sources stand still.
    static bool outputReady(void* device);

    // Whether some device is open now, and the name of the latest one opened
    // (empty when none is open).
    static bool hasOpenDevice();
    static std::string openDeviceName();

    // Plays `source` of the calling thread's context (alSourcePlay; the
    // error is left for the caller to read) and wakes the system output
    // that context plays on, which sleeps while nothing plays.
    static void playSource(unsigned int source);
    // Stop, pause, rewind or delete a source of the calling thread's context
    // (the OpenAL call of that name; the error is left for the caller to
    // read): the system output it plays on no longer counts it as playing.
    static void stopSource(unsigned int source);
    static void pauseSource(unsigned int source);
    static void rewindSource(unsigned int source);
    static void deleteSource(unsigned int source);

    // False while the system output of some open device has vanished (and
    // not come back yet); true while the sound server holds one back. The
    // listener hears of every change of either, on any thread; empty for
    // none.
    static bool outputsConnected();
    static bool outputsHeld();
    static void setOutputListener(std::function<void()> listener);
    // While the application is in the background the system outputs sleep.
    static void setApplicationInBackground(bool background);
    // The media role ("music", "phone") the system outputs' sound plays in;
    // the sound server's role policies act on it.
    static void setMediaRole(const std::string& role);
    // At exit: every system output stops for good (streams, devices and
    // their threads end); the engine's devices and contexts stay.
    static void endOutputs();
};

// Makes a context current for the calling thread alone while it lives, over
// the process-wide current one (ALC_EXT_thread_local_context), so that its
// holder's OpenAL calls reach that context whatever is current; the thread's
// previous context comes back at the end. Does nothing without the extension
// or without a context.
class ThreadContextScope {
public:
    explicit ThreadContextScope(void* context);
    ~ThreadContextScope();
    ThreadContextScope(const ThreadContextScope&) = delete;
    ThreadContextScope& operator=(const ThreadContextScope&) = delete;

    // Whether OpenAL has thread-local contexts.
    static bool supported();
    // Whether the context is current for the thread now.
    bool active() const { return _set; }

private:
    void* _previous = nullptr;
    bool _set = false;
};

// Stops a streaming source, deletes it and its buffers (in the context that
// made them, current for the calling thread) and clears the error state.
// Zero handles and an empty list are skipped; both are left empty.
void deleteStreamingSource(unsigned int& source, std::vector<unsigned int>& buffers);

// A loopback device (ALC_SOFT_loopback): nothing is played, the mix of every
// playing source is rendered on demand as 32-bit float samples.
class LoopbackAudioDeviceSource : public AudioDeviceSource {
public:
    LoopbackAudioDeviceSource(int sampleRate, int channels);

    void* openDevice() override;
    const int* contextAttributes() const override { return _attributes; }
    void closeDevice(void* device) override;

    // Mixes `frames` frames of the device opened last into `out` (frames x
    // channels floats, interleaved). False when no loopback device is open.
    bool render(float* out, int frames);

    int sampleRate() const { return _sampleRate; }
    int channels() const { return _channels; }

private:
    int _sampleRate;
    int _channels;
    int _attributes[9];
    void* _device = nullptr;
};

}  // namespace ge
