// ge-open-url-probe [--realtime] URL: opens the address as the engine does
// (the desktop's application for it, through GIO), in a process that has
// taken the game's identity for the sound server as the game does at its
// start, and prints "opened", or "not opened: " with the reason; the exit
// status is 0 when it opened. GIO reads the desktop's folders (XDG_DATA_DIRS,
// XDG_CONFIG_HOME, ...) once per process, so the platform tests run this in a
// process of its own, with folders of their own.
//
// With --realtime a thread of it runs at real-time priority first, as the
// game's sound thread does, and it prints its real-time CPU limit (the line
// of /proc/self/limits) before ("started with: ...") and after ("lowered
// to: ..."). It starts with the whole of its hard limit as its soft one, so
// that the lowering shows whatever limits it inherited.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/linux/desktop/UrlOpener.h"
#include "platform/linux/sound/AudioEnvironment.h"
#include "platform/linux/sound/RealtimeScheduling.h"

namespace {

std::string realtimeLimitLine() {
    std::ifstream limits("/proc/self/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max realtime timeout", 0) == 0) return line;
    }
    return "(none)";
}

}  // namespace

int main(int argc, char** argv) {
    const bool realtime = argc == 3 && std::strcmp(argv[1], "--realtime") == 0;
    if (argc != 2 && !realtime) {
        std::fprintf(stderr, "usage: %s [--realtime] URL\n", argv[0]);
        return 2;
    }
    const char* url = argv[argc - 1];
    ge::prepareAudioEnvironment({"Quorvel Varn", "quorvel-varn", "quorvel-varn"});
    if (realtime) {
        struct rlimit limit;
        ::getrlimit(RLIMIT_RTTIME, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_RTTIME, &limit);
        std::printf("started with: %s\n", realtimeLimitLine().c_str());
        std::fflush(stdout);
        std::thread sound([] { ge::makeSoundThreadRealtime(ge::currentThreadId(), "the probe's thread"); });
        sound.join();
        std::printf("lowered to: %s\n", realtimeLimitLine().c_str());
    }
    std::string problem;
    if (ge::openUrlWithDesktop(url, &problem)) {
        std::printf("opened\n");
        return 0;
    }
    std::printf("not opened: %s\n", problem.c_str());
    return 1;
}
