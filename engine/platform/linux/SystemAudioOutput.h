#pragma once
// The system's sound output behind a loopback device. The engine mixes on the
// loopback device (its contexts, buffers and sources live there); the output
// renders that mix when the system's output asks for more, so the device sets
// the pace. Two kinds exist:
// - a stream of the desktop's sound server (SoundServerOutput), whenever the
//   process is connected to one: it follows the desktop's default output,
//   says who plays it, and lets the server hold it back;
// - OpenAL's default output device fed by a thread (DeviceAudioOutput), on a
//   machine without a sound server (ALSA only).
// Either way the engine's objects live on untouched when the output vanishes,
// and the mix waits meanwhile, so music keeps its place.
//
// The output sleeps (the server's stream is corked, the device is not fed)
// while nothing plays: once no source started through AudioDevice::playSource
// has played for half a second, and while the application is in the
// background. A source started on one of its contexts wakes it at once.
//
// Every output that exists is known process-wide: the listener hears (on the
// output's thread, or on the thread that closes an output) whenever one is
// lost, comes back, is held back by the server or let go, or goes.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ge {

class SystemAudioOutput {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    // Whether OpenAL can serve such outputs (loopback devices and
    // thread-local contexts).
    static bool available();
    // The system's output with the loopback device over it, running; null
    // when no output can be had.
    static std::unique_ptr<SystemAudioOutput> open();
    virtual ~SystemAudioOutput();
    SystemAudioOutput(const SystemAudioOutput&) = delete;
    SystemAudioOutput& operator=(const SystemAudioOutput&) = delete;

    void* loopbackDevice() const { return _loopback; }
    // Contexts on the loopback device are made and destroyed here: never
    // while the output mixes (and before the first one it sends silence).
    void* createContext();
    void destroyContext(void* context);
    // The output plays somewhere (it has not vanished).
    bool connected() const;
    // The sound server holds the output back (corked or muted it, or asked
    // the game to cork it).
    bool held() const;
    // The name of the system output it plays on now (or played on last).
    std::string outputName() const;

    // `source`, of `context` (one of this output's), has just been started.
    // Any thread.
    void sourceStarted(void* context, unsigned int source);

    // The output whose loopback device is `device`, or null.
    static SystemAudioOutput* ofDevice(void* device);
    // True when no output that exists is disconnected; true when one is held.
    static bool allConnected();
    static bool anyHeld();
    // Empty for none.
    static void setListener(std::function<void()> listener);
    // Every output, those opened later included, sleeps while in the
    // background.
    static void setAllInBackground(bool background);
    // Every output stops for good: its stream or device and its thread end.
    // The loopback devices and contexts stay; nothing renders their mix.
    static void endAll();

protected:
    SystemAudioOutput() = default;
    // The loopback device; false when OpenAL cannot mix for an output.
    bool openLoopback();
    // Lists the output among those that exist (once it runs).
    void enlist();
    // Mixes `frames` frames (16-bit, interleaved stereo) into `out`: silence
    // before the first context. True while something plays, or has played
    // within the last half second.
    bool mix(short* out, int frames);
    // A sound started: the next mix counts as playing.
    void noteStarted();
    void setConnected(bool connected);
    void setHeld(bool held);
    void setName(const std::string& name);
    static bool inBackground();

    // A source started while the output may sleep: it wakes.
    virtual void wake() = 0;
    virtual void backgroundChanged(bool background) = 0;
    // Stops the stream or device and its thread for good.
    virtual void end() = 0;

private:
    static void tellListener();
    bool anyWatchedSourcePlays();

    void* _loopback = nullptr;

    // Held while mixing and while contexts come and go.
    std::mutex _mixMutex;
    int _contexts = 0;

    // The sources started on this output's contexts that may still play,
    // and the frames mixed since the last of them played.
    std::mutex _watchMutex;
    std::vector<std::pair<void*, unsigned int>> _watched;
    long _quietFrames = 0;

    mutable std::mutex _stateMutex;
    bool _connected = true;
    bool _held = false;
    std::string _name;
};

}  // namespace ge
