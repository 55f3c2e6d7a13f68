#pragma once
// A PulseAudio daemon of the tests' own: its socket, runtime folder, state and
// home in a fresh folder, one null output named "game_out", no autospawn,
// nothing of the machine's own sound server. The sound server's tests run one
// for their whole program (started before the first test, so that OpenAL and
// the audio session both find it) and skip with the reason where it cannot
// start; the latency benchmark runs one of its own, and a test starts one
// seconds after a game that is to find it.
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace ge::test {

// One stream that plays on the server, as `pactl list sink-inputs` shows it.
struct ServerStream {
    int index = -1;
    std::string sink;  // the name of the output it plays on
    bool corked = false;
    bool muted = false;
    std::map<std::string, std::string> properties;
};

class PrivateSoundServer {
public:
    static PrivateSoundServer& shared();
    ~PrivateSoundServer() { stop(); }

    // Starts the daemon and points this process's clients at it (and OpenAL
    // at its PulseAudio backend); false with the reason when it cannot. A
    // daemon that ended (ten seconds without a client) starts again on the
    // same socket.
    bool start();
    // The same in two steps, for other processes' clients: the folder and
    // the socket's address (which clients may be given before the daemon
    // runs), then the daemon. With `inRuntimeFolder` the socket is where
    // libpulse looks when no server is named, in runtimeFolder() (its
    // folder "pulse" is made as the daemon starts).
    bool prepare(bool inRuntimeFolder = false);
    bool launch();
    // "unix:<socket>".
    std::string address() const { return "unix:" + _socket; }
    // The daemon's XDG_RUNTIME_DIR.
    std::string runtimeFolder() const { return _folder + "/run"; }
    void stop();
    // Kills the daemon and starts it again on the same socket, as a desktop's
    // server that crashed and came back.
    bool restart();
    // Kills the daemon, as a server that crashed (its socket file stays);
    // launch() starts it again on the same socket.
    void crash();
    // The daemon runs now.
    bool running() const { return _daemon && !_daemon->poll(); }
    // The daemon stops answering (SIGSTOP) and answers again (SIGCONT), as a
    // server that is slow to.
    void suspend() const;
    void resume() const;
    const std::string& failure() const { return _failure; }

    // Runs pactl on the server; its exit status, with what it printed in
    // `output`.
    int pactl(const std::string& arguments, std::string* output = nullptr) const;
    // Loads a module; its index, or -1.
    int loadModule(const std::string& arguments) const;

    // A client that plays silence with the given media role until it goes.
    std::unique_ptr<ChildProcess> play(const std::string& role) const;
    // The streams of the process `pid`.
    std::vector<ServerStream> streamsOf(pid_t pid) const;
    // The first channel of what `sink` plays for `seconds`, as its monitor
    // records it (16-bit samples scaled to [-1, 1]).
    std::vector<float> record(const std::string& sink, double seconds) const;

private:
    std::string _folder;
    std::string _socket;
    std::unique_ptr<ChildProcess> _daemon;
    std::string _failure;
};

}  // namespace ge::test
