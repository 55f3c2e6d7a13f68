// ge-sound-tap-probe: the game's sound in a program of its own, for the sound
// tests and benchmarks that stop it, time it or end it. The engine's audio
// manager keeps its output awake with a silent looping sound (as the music
// does in a game), and the main run loop turns, where the audio session hears
// the system's news.
//
// It prints "ready <ms>" once the shared audio manager is made (the point
// the game's first frame waits for), in milliseconds since its start, then
// "playing" once the silent sound plays. SIGUSR1 plays a click of a tenth of
// a second at full scale and prints "tap <ns>": the steady clock's reading
// at the play call, which other processes share. SIGTERM ends the sound as
// the application does at its end, prints "ended" and exits.
//
// With the argument "unprivileged" it first gives up what lets it set
// real-time scheduling itself (CAP_SYS_NICE and any real-time priority
// limit), as a desktop user's game runs: it asks rtkit instead.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/GSAudioManager.h"
#include "audio/GSSoundEngine.h"
#include "platform/linux/app/RunLoop.h"
#include "platform/linux/sound/AudioEnvironment.h"
#include "platform/linux/sound/AudioSession.h"
#include "support/RealtimeRights.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;

// One line of news, at once.
void say(const char* what, long long value = -1) {
    if (value < 0) {
        std::printf("%s\n", what);
    } else {
        std::printf("%s %lld\n", what, value);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    if (argc > 1 && std::strcmp(argv[1], "unprivileged") == 0 && !ge::test::giveUpOwnRealtime()) {
        std::fprintf(stderr, "cannot give up real-time scheduling: %s\n", std::strerror(errno));
        return 2;
    }
    // The signals come through a descriptor: blocked in every thread, each
    // started after this.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);

    ge::prepareAudioEnvironment({"Quorvel Varn", "quorvel-varn", "quorvel-varn"});
    ge::GSAudioManager* manager = ge::GSAudioManager::sharedManager();
    say("ready", std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());

    ge::GSSoundEngine* engine = manager->soundEngine();
    std::vector<short> click(kRate / 10), silence(kRate / 10, 0);
    for (size_t i = 0; i < click.size(); ++i) click[i] = (i / 22) % 2 ? 24000 : -24000;
    engine->loadBufferFromData(0, click.data(), AL_FORMAT_MONO16, static_cast<int>(click.size() * 2), kRate);
    engine->loadBufferFromData(1, silence.data(), AL_FORMAT_MONO16, static_cast<int>(silence.size() * 2), kRate);
    engine->playSound(1, 0, 1, 0, 1, true);
    say("playing");

    for (;;) {
        struct pollfd wait = {signalFd, POLLIN, 0};
        if (::poll(&wait, 1, 10) > 0) {
            struct signalfd_siginfo info;
            if (::read(signalFd, &info, sizeof info) != sizeof info) continue;
            if (info.ssi_signo == SIGTERM) break;
            const Clock::time_point tap = Clock::now();
            engine->playSound(0, 0, 1, 0, 1, false);
            say("tap", std::chrono::duration_cast<std::chrono::nanoseconds>(tap.time_since_epoch()).count());
        }
        ge::RunLoop::main()->runOnce(0);
    }
    ge::GSAudioManager::end();
    ge::AudioSession::shutdown();
    ge::RunLoop::destroyMain();
    say("ended");
    return 0;
}
