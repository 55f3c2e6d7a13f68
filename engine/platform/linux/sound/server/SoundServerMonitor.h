#pragma once
// What the desktop's sound server (PulseAudio, or PipeWire's PulseAudio
// server) tells about the audio on this machine, read over the process's
// monitor connection to it (at normal priority): whether another program plays something a person would
// hear, and the default output with its active port.
//
// A stream counts as heard only when it is not corked, not muted, louder
// than silence, made by a client (not by a module of the server itself), not
// a filter's or a loopback's own stream, and on an output that is running. A
// stream is this process's own when it names this process's id (libpulse adds
// it to every stream it makes).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ge {

struct SoundServerState {
    // The first reading of the server's state came (and it is still
    // connected).
    bool connected = false;
    // No server answered the try that clients wait for, and none was read
    // since: there is no reading to wait for.
    bool absent = false;
    // Another program's stream is heard on some output.
    bool otherAudioPlaying = false;
    // "sink" or "sink:port" of the default output; empty when there is none.
    std::string route;

    bool operator==(const SoundServerState& o) const {
        return connected == o.connected && absent == o.absent && otherAudioPlaying == o.otherAudioPlaying &&
               route == o.route;
    }
    bool operator!=(const SoundServerState& o) const { return !(*this == o); }
};

class SoundServerMonitor {
public:
    // Follows the server over the monitor's connection (which looks for a
    // server as long as there is none): the first reading of its state is
    // asked for, and comes when the server answers (the state reads as not
    // connected until then). `problem` says why no server is connected, when
    // one is known to be missing (empty otherwise); the news of one missing
    // later is a line of the log. Null only without any connection.
    // `onChange` is called on libpulse's thread after each change of the
    // state, the loss of the server and its coming included.
    static std::unique_ptr<SoundServerMonitor> connect(std::function<void()> onChange, std::string* problem);
    // No call of `onChange` comes once this returns.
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
