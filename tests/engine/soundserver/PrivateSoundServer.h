#pragma once
// A PulseAudio daemon of the tests' own: its socket, runtime folder, state and
// home in a fresh folder, one null output named "game_out", no autospawn,
// nothing of the machine's own sound server. One runs for the whole test
// program (started before the first test, so that OpenAL and the audio
// session both find it); tests skip with the reason where it cannot start.
#include <memory>
#include <string>

#include "support/ChildProcess.h"

namespace ge::test {

class PrivateSoundServer {
public:
    static PrivateSoundServer& shared();

    // Starts the daemon and points this process's clients at it (and OpenAL
    // at its PulseAudio backend); false with the reason when it cannot.
    bool start();
    void stop();
    bool running() const { return static_cast<bool>(_daemon); }
    const std::string& failure() const { return _failure; }

    // Runs pactl on the server; its exit status, with what it printed in
    // `output`.
    int pactl(const std::string& arguments, std::string* output = nullptr) const;
    // A client that plays silence with the given media role until it goes.
    std::unique_ptr<ChildProcess> play(const std::string& role) const;

private:
    std::string _folder;
    std::string _socket;
    std::unique_ptr<ChildProcess> _daemon;
    std::string _failure;
};

}  // namespace ge::test
