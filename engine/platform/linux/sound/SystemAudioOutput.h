#pragma once
// The system's sound output behind a loopback device. The engine mixes on the
// loopback device (its contexts, buffers and sources live there); the output
// renders that mix when the system's output asks for more, so the device sets
// the pace. Two kinds exist:
// - SoundServerOutput, whenever the process has its connection to the
//   desktop's sound server (made or still looked for): a stream of the
//   server, which follows the desktop's default output, says who plays it and
//   lets the server hold it back; while no server has ever answered it plays
//   through OpenAL's default output device (a DeviceFeed), and moves to the
//   server once one answers;
// - DeviceAudioOutput, OpenAL's default output device alone, where libpulse
//   cannot run at all.
// Either way the engine's objects live on untouched when the output vanishes,
// and the mix waits meanwhile, so music keeps its place.
//
// Mixing is the output's real-time work: it never waits for a lock that
// another thread may hold, and asks OpenAL nothing but the mix. What plays is
// followed from the game's side: every source started through
// AudioDevice::playSource is watched, off the mixing thread, until it stops.
// The game tells of the sources it stops, pauses, rewinds or deletes itself
// (AudioDevice::stopSource and the like); OpenAL's events tell of those that
// play to their end or are paused as they play. Where OpenAL has no events, a
// thread of the output's own asks every tenth of a second instead.
// The output sleeps (the server's stream is corked, the device is not fed)
// once nothing started that way has played for half a second, and while the
// application is in the background; a source started on one of its contexts
// wakes it at once.
//
// Every output that exists is known process-wide: the listener hears, on a
// thread of normal priority (never on a sound thread: the loss or return of
// an output is handed over, see RealtimeHandOff.h), whenever one is lost,
// comes back, is held back by the server or let go, or goes.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
    // Contexts on the loopback device are made and destroyed here; the mix
    // that falls at that moment is silence (and so is every mix before the
    // first context).
    void* createContext();
    void destroyContext(void* context);
    // The output plays somewhere (it has not vanished).
    bool connected() const;
    // The sound server holds the output back (corked or muted it, or asked
    // the game to cork it).
    bool held() const;
    // The name of the system output it plays on now (or played on last).
    std::string outputName() const;
    // The mix is taken now: the stream or device runs (it may sleep). False
    // while a stream is on its way (a slow server, the first try to connect,
    // a server coming back); the sources of its contexts stand still
    // meanwhile.
    bool ready() const;

    // `source`, of `context` (one of this output's), has just been started;
    // or stopped, paused, rewound or deleted by the game. Any thread.
    void sourceStarted(void* context, unsigned int source);
    void sourceHalted(void* context, unsigned int source);

    // The name of the thread that asks which sources still play, where
    // OpenAL has no events (in /proc/<pid>/task/<tid>/comm).
    static const char* const kWatchThreadName;
    // Whether the contexts made from now on learn of stopped sources from
    // OpenAL's events where it has them (the default), or are asked by the
    // thread; for tests.
    static void setSourceEventsUsed(bool used);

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
    // The media role ("music", "phone") that every output's sound plays in,
    // those opened later included: the sound server's role policies act on
    // it.
    static void setAllMediaRoles(const std::string& role);
    // Every output stops for good: its stream or device and its threads end.
    // The loopback devices and contexts stay; nothing renders their mix.
    static void endAll();

protected:
    SystemAudioOutput() = default;
    // The loopback device; false when OpenAL cannot mix for an output.
    bool openLoopback();
    // Lists the output among those that exist (once it runs).
    void enlist();
    // Mixes `frames` frames (16-bit, interleaved stereo) into `out`. True
    // while something plays, or has played within the last half second.
    // Waits for nothing: one thread at a time mixes.
    bool mix(short* out, int frames);
    // Any thread, a sound thread included.
    void setConnected(bool connected);
    // Not on a sound thread.
    void setHeld(bool held);
    void setName(const std::string& name);
    void setReady(bool ready);
    static bool inBackground();
    static std::string mediaRole();
    // Ends the watch of the sources (before the loopback device goes).
    void stopWatching();

    // A source started while the output may sleep: it wakes. Any thread;
    // quick.
    virtual void wake() = 0;
    virtual void backgroundChanged(bool background) = 0;
    virtual void mediaRoleChanged(const std::string&) {}
    // Stops the stream or device and the output's threads for good.
    virtual void end() = 0;

private:
    static void tellListener();
    static void endAllAtExit();
    // The watch's thread: drops the sources that stopped, every tenth of a
    // second while some are watched.
    void watch();
    // OpenAL's event thread of one of the contexts: `source` stopped or
    // paused as it played (unless started again meanwhile).
    void sourceEnded(unsigned int source);
    // Turns a context's events off (nothing when it has none).
    void endEvents(void* context);

    void* _loopback = nullptr;

    // Held while contexts come and go; the mix only tries it.
    std::mutex _mixMutex;
    int _contexts = 0;
    // The mixing thread's own: frames mixed since the last sign of sound.
    long _quietFrames = 0;

    // The sources started on this output's contexts that may still play.
    std::mutex _watchMutex;
    std::condition_variable _watchWake;
    std::vector<std::pair<void*, unsigned int>> _watched;
    bool _watchEnded = false;
    // The contexts whose events tell of stopped sources; some context has
    // none, and the thread asks.
    std::vector<void*> _eventContexts;
    bool _polls = false;
    std::thread _watcher;
    // What the mix reads of it: some watched source plays; one started since
    // the last mix.
    std::atomic<bool> _playing{false};
    std::atomic<bool> _started{false};

    std::atomic<bool> _connected{true};
    std::atomic<bool> _held{false};
    std::atomic<bool> _ready{true};
    mutable std::mutex _nameMutex;
    std::string _name;
};

}  // namespace ge
