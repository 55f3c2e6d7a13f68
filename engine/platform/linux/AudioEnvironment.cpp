#include "platform/linux/AudioEnvironment.h"

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/linux/AudioSession.h"

namespace ge {

namespace {

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Some sound output that OpenAL Soft could open: an ALSA card, a PulseAudio
// (or PipeWire) server, or an OSS device.
bool soundOutputPresent() {
    int card = -1;
    if (snd_card_next(&card) == 0 && card >= 0) return true;
    const char* server = std::getenv("PULSE_SERVER");
    if (server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtimeDir = runtime && *runtime ? runtime : "/run/user/" + std::to_string(::getuid());
    return fileExists(runtimeDir + "/pulse/native") || fileExists("/run/pulse/native") || fileExists("/dev/dsp");
}

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void keep(const char* name, const std::string& value) {
    if (!value.empty()) ::setenv(name, value.c_str(), 0);
}

}  // namespace

void prepareAudioEnvironment(const AudioIdentity& identity) {
    keep("PULSE_PROP_application.name", identity.name);
    keep("PULSE_PROP_application.id", identity.id);
    keep("PULSE_PROP_application.icon_name", identity.iconName);
    // The role of the default mode's categories (ambient, solo ambient).
    keep("PULSE_PROP_media.role", AudioSession::mediaRole(AudioSession::CATEGORY_SOLO_AMBIENT));
    if (soundOutputPresent()) return;
    snd_lib_error_set_handler(dropAlsaMessage);
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
}

}  // namespace ge
