/*
 * Keeps the game's identity for the sound connections and silences the sound libraries on a
 * machine with no output. prepareAudioEnvironment() stores the identity under a mutex, then probes
 * for an output and changes the logging if none is found.
 */
#include "platform/linux/sound/AudioEnvironment.h"

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace ge {

namespace {

std::mutex s_identityMutex;
// Allocated and not freed, so no destructor at exit takes it from a thread that still reads it.
AudioIdentity* s_identity = new AudioIdentity();

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Some sound output that OpenAL Soft could open: an ALSA card, a PulseAudio
// (or PipeWire) server, or an OSS device.
bool soundOutputPresent() {
    // Starting from -1 asks ALSA for the first card; card stays -1 when there is none.
    int card = -1;
    if (snd_card_next(&card) == 0 && card >= 0) return true;
    const char* server = std::getenv("PULSE_SERVER");
    if (server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset; user 1000 then gets /run/user/1000.
    const std::string runtimeDir = runtime && *runtime ? runtime : "/run/user/" + std::to_string(::getuid());
    return fileExists(runtimeDir + "/pulse/native") || fileExists("/run/pulse/native") || fileExists("/dev/dsp");
}

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void prepareAudioEnvironment(const AudioIdentity& identity) {
    {
        std::lock_guard<std::mutex> lock(s_identityMutex);
        *s_identity = identity;
    }
    if (soundOutputPresent()) return;
    // The handler applies to the whole process. The final 0 passed to setenv below keeps a level
    // the user has set.
    snd_lib_error_set_handler(dropAlsaMessage);
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
}

AudioIdentity audioIdentity() {
    std::lock_guard<std::mutex> lock(s_identityMutex);
    return *s_identity;
}

}  // namespace ge
