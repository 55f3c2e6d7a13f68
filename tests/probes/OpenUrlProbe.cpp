// ge-open-url-probe URL: opens the address as the engine does (the desktop's
// application for it, through GIO), in a process that has taken the game's
// identity for the sound server as the game does at its start, and prints
// "opened", or "not opened: " with the reason; the exit status is 0 when it
// opened. GIO reads the
// desktop's folders (XDG_DATA_DIRS, XDG_CONFIG_HOME, ...) once per process,
// so the platform tests run this in a process of its own, with folders of
// their own.
#include <cstdio>
#include <string>

#include "platform/linux/sound/AudioEnvironment.h"
#include "platform/linux/desktop/UrlOpener.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s URL\n", argv[0]);
        return 2;
    }
    ge::prepareAudioEnvironment({"Quorvel Varn", "quorvel-varn", "quorvel-varn"});
    std::string problem;
    if (ge::openUrlWithDesktop(argv[1], &problem)) {
        std::printf("opened\n");
        return 0;
    }
    std::printf("not opened: %s\n", problem.c_str());
    return 1;
}
