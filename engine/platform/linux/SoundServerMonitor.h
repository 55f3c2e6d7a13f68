#pragma once
// What the desktop's sound server (PulseAudio, or PipeWire's PulseAudio
// server) tells about the audio playing on this machine, followed through
// libpulse on a thread of its own: whether another program's stream plays,
// whether the server holds this process's streams back (corked or muted
// them, as it does for a call), and the default output with its active port.
// A stream is this process's when it names this process's id (libpulse adds
// it to every stream it makes, OpenAL's among them).
#include <functional>
#include <memory>
#include <string>

namespace ge {

struct SoundServerState {
    bool connected = false;
    // Another program's stream plays (not corked) on some output.
    bool otherAudioPlaying = false;
    // Some stream of this process is corked or muted.
    bool ownStreamsHeld = false;
    // "sink" or "sink:port" of the default output; empty when there is none.
    std::string route;

    bool operator==(const SoundServerState& o) const {
        return connected == o.connected && otherAudioPlaying == o.otherAudioPlaying &&
               ownStreamsHeld == o.ownStreamsHeld && route == o.route;
    }
    bool operator!=(const SoundServerState& o) const { return !(*this == o); }
};

class SoundServerMonitor {
public:
    // Connects to the server that libpulse finds (never starting one) and
    // reads its state; null, with the reason in `error`, when none answers.
    // `onChange` is called on libpulse's thread after each change of the
    // state, the loss of the server included.
    static std::unique_ptr<SoundServerMonitor> connect(std::function<void()> onChange, std::string* error);
    ~SoundServerMonitor();
    SoundServerMonitor(const SoundServerMonitor&) = delete;
    SoundServerMonitor& operator=(const SoundServerMonitor&) = delete;

    // Any thread.
    SoundServerState state() const;

    struct Impl;

private:
    SoundServerMonitor() = default;
    std::unique_ptr<Impl> _impl;
};

}  // namespace ge
