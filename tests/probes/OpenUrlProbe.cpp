// ge-open-url-probe [--realtime | --rtkit-limits] URL: opens the address as
// the engine does (the desktop's application for it, through GIO), in a
// process that has taken the game's identity for the sound server as the
// game does at its start, and prints "opened", or "not opened: " with the
// reason; the exit status is 0 when it opened. GIO reads the desktop's
// folders (XDG_DATA_DIRS, XDG_CONFIG_HOME, ...) once per process, so the
// platform tests run this in a process of its own, with folders of their
// own.
//
// It starts with the whole of its hard real-time CPU limit as its soft one,
// so that what follows shows whatever limits it inherited, and prints the
// limit (the line of /proc/self/limits) before ("started with: ...") and
// after ("lowered to: ..."):
//   --realtime      a thread of it runs at real-time priority first, as the
//                   game's sound thread does where the process may set that;
//   --rtkit-limits  the limit is lowered as rtkit's way lowers it (the hard
//                   one to 200 ms, the soft one below it), by a process that
//                   may not raise it again.
// While the address opens, a thread reads the limit again and again and
// prints how often the soft limit was not below the hard one ("while it
// opened: N of M readings ...").
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/linux/app/RealtimeCpuLimit.h"
#include "platform/linux/desktop/UrlOpener.h"
#include "platform/linux/sound/AudioEnvironment.h"
#include "platform/linux/sound/RealtimeScheduling.h"
#include "support/RealtimeRights.h"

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
    const std::string mode = argc == 3 ? argv[1] : "";
    if (argc != 2 && mode != "--realtime" && mode != "--rtkit-limits") {
        std::fprintf(stderr, "usage: %s [--realtime | --rtkit-limits] URL\n", argv[0]);
        return 2;
    }
    const char* url = argv[argc - 1];
    ge::prepareAudioEnvironment({"Quorvel Varn", "quorvel-varn", "quorvel-varn"});
    if (!mode.empty()) {
        struct rlimit limit;
        ::getrlimit(RLIMIT_RTTIME, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_RTTIME, &limit);
        std::printf("started with: %s\n", realtimeLimitLine().c_str());
        std::fflush(stdout);
        if (mode == "--realtime") {
            std::thread sound([] { ge::makeSoundThreadRealtime(ge::currentThreadId(), "the probe's thread"); });
            sound.join();
        } else if (!ge::test::giveUpRaisingLimits() || !ge::lowerRealtimeCpuSoftLimit(100000) ||
                   !ge::lowerRealtimeCpuHardLimit(200000)) {
            std::printf("the limit cannot be lowered\n");
            return 2;
        }
        std::printf("lowered to: %s\n", realtimeLimitLine().c_str());
    }
    std::atomic<bool> opened{false};
    long readings = 0, notBelow = 0;
    std::thread watch([&] {
        while (!opened) {
            struct rlimit limit;
            ::getrlimit(RLIMIT_RTTIME, &limit);
            ++readings;
            if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= limit.rlim_max) ++notBelow;
        }
    });
    std::string problem;
    const bool done = ge::openUrlWithDesktop(url, &problem);
    opened = true;
    watch.join();
    if (!mode.empty()) {
        std::printf("while it opened: %ld of %ld readings with the soft limit not below the hard one\n", notBelow,
                    readings);
    }
    if (done) {
        std::printf("opened\n");
        return 0;
    }
    std::printf("not opened: %s\n", problem.c_str());
    return 1;
}
