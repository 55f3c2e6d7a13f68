#pragma once
// What the sound libraries read from the process's environment, set once at
// the start, before any thread runs (setenv is not safe against a getenv on
// another thread), and never later:
// - libpulse gives every client the process makes (the game's own, and any
//   an audio library makes) the application's name, id, icon and media role
//   (PULSE_PROP_*): a desktop mixer shows the game by its name, and the
//   desktop's role policies act on it by its role;
// - on a machine without any sound output (no ALSA card, no sound server, no
//   OSS device) ALSA and OpenAL Soft are kept quiet about it (the engine names
//   the missing device in one line of its own); with an output they report
//   its failures as usual.
// What the user set in the environment is kept.
#include <string>

namespace ge {

struct AudioIdentity {
    std::string name;      // shown by mixers
    std::string id;        // the application's id (its executable's name)
    std::string iconName;  // an icon of the desktop's icon theme
};

void prepareAudioEnvironment(const AudioIdentity& identity);

}  // namespace ge
