#pragma once
// Who the game is to the desktop's sound server, and what the sound
// libraries read from the process's environment.
// - The identity (name, id, icon) goes with the process's own connections to
//   the server as libpulse properties (SoundServerConnection): a desktop
//   mixer shows the game by its name. Nothing of it is put in the
//   environment, so no program the game starts (a browser for a sign-in)
//   passes for the game.
// - On a machine without any sound output (no ALSA card, no sound server, no
//   OSS device) ALSA and OpenAL Soft are kept quiet about it (the engine names
//   the missing device in one line of its own); with an output they report
//   its failures as usual. That setting is made once at the start, before
//   any thread runs (setenv is not safe against a getenv on another thread),
//   and never later; what the user set in the environment is kept.
#include <string>

namespace ge {

struct AudioIdentity {
    std::string name;      // shown by mixers
    std::string id;        // the application's id (its desktop entry's name)
    std::string iconName;  // an icon of the desktop's icon theme
};

void prepareAudioEnvironment(const AudioIdentity& identity);

// The identity given at the start; empty fields before.
AudioIdentity audioIdentity();

}  // namespace ge
