// A sound server that answers slowly (the private daemon stopped, and let go
// a second later) holds no call of the main thread up: a movie starts and
// plays its picture while its sound's stream is on its way, and an audio
// session that begins meanwhile answers from what it knows and follows the
// server's first answer when it comes. Nor does one that takes the
// connection and never answers: music asked for starts when the wait for
// the server's first answer ends.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "audio/GSAudioManager.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "engine/soundserver/SoundServerTest.h"
#include "platform/linux/movie/MoviePlayer.h"
#include "support/ScopedEnvironment.h"

namespace ge::test {
namespace {

using Clock = std::chrono::steady_clock;

// The main thread waiting for the server for a second fails this clearly;
// a loaded small machine under the sanitizers stays well within it.
constexpr auto kLongestBlock = std::chrono::milliseconds(250);

const std::string kMovie = std::string(GE_TEST_VIDEO_DIR) + "/colours.mp4";

// The daemon stopped for a second from its making, and always let go.
class SlowAnswers {
public:
    explicit SlowAnswers(const PrivateSoundServer& server) : _server(server) {
        _server.suspend();
        _resume = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            _server.resume();
        });
    }
    ~SlowAnswers() {
        _resume.join();
        _server.resume();
    }

private:
    const PrivateSoundServer& _server;
    std::thread _resume;
};

// A sound server's socket that takes every connection and never answers:
// connections wait in its queue, never accepted, never read.
class SilentServer {
public:
    explicit SilentServer(const std::string& path) : _path(path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        _socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        _listening = _socket >= 0 && ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(_socket, 64) == 0;
    }
    ~SilentServer() {
        if (_socket >= 0) ::close(_socket);
        ::unlink(_path.c_str());
    }
    bool listening() const { return _listening; }

private:
    std::string _path;
    int _socket = -1;
    bool _listening = false;
};

// The longest of the calls timed.
class LongestCall {
public:
    template <class Call>
    void time(Call call) {
        const Clock::time_point start = Clock::now();
        call();
        longest = std::max(longest, Clock::now() - start);
    }
    long ms() const {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count());
    }

    Clock::duration longest{};
};

using SlowServerTest = SoundServerTest;

TEST_F(SlowServerTest, AMovieStartsWithoutWaitingForTheServer) {
    playingManager();
    ASSERT_TRUE(ownStream([](const ServerStream&) { return true; }));
    // The frames' updates on the system clock, as the game runs them (what
    // a frame draws has nothing of the movie's start).
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    auto frame = [scheduler] { scheduler->update(1.0f / 60); };
    auto drain = [] { PoolManager::getInstance()->getCurrentPool()->clear(); };
    // A first movie loads the movie module, which takes its time whatever
    // the server does.
    MoviePlayer* first = MoviePlayer::create(kMovie, MovieSourceType::FILE);
    first->retain();
    drain();
    first->play();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (first->picturesShown() == 0 && Clock::now() < deadline) frame();
    first->release();

    MoviePlayer* movie = nullptr;
    LongestCall mainThread;
    {
        SlowAnswers slow(server);
        mainThread.time([&] {
            movie = MoviePlayer::create(kMovie, MovieSourceType::FILE);
            movie->retain();
            drain();
        });
        mainThread.time([&] { movie->play(); });
        // Frames until the server answers again, and a little after.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(1300);
        while (Clock::now() < end) {
            mainThread.time(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_LT(mainThread.longest, kLongestBlock) << "the main thread was held up " << mainThread.ms() << " ms";
    std::printf("the longest call of the main thread during the movie's start: %ld ms\n", mainThread.ms());
    EXPECT_GT(movie->picturesShown(), 0);
    // The movie's own stream comes once the server answers.
    EXPECT_TRUE(turnUntil([&] { return server.streamsOf(::getpid()).size() >= 2; }));
    movie->release();
}

TEST_F(SlowServerTest, ASessionBegunMeanwhileAnswersFromWhatItKnows) {
    // A new application's session and connection, as the server is stopped.
    GSAudioManager::end();
    AudioSession::shutdown();
    std::unique_ptr<ChildProcess> other = server.play("music");
    for (int tries = 0; tries < 200 && server.streamsOf(other->pid()).empty(); ++tries) ::usleep(50000);
    ASSERT_FALSE(server.streamsOf(other->pid()).empty());

    GSAudioManager* manager = nullptr;
    LongestCall mainThread;
    {
        SlowAnswers slow(server);
        mainThread.time([&] { session = AudioSession::getInstance(); });
        // The game's choice of its music, made before the server answered.
        manager = GSAudioManager::sharedManager();
        // No other audio is known yet, and the route is the game's output.
        EXPECT_FALSE(session->isOtherAudioPlaying());
        EXPECT_FALSE(manager->isDeviceMuted());
        EXPECT_TRUE(manager->willPlayBackgroundMusic());
        // Music asked for waits for the first answer without holding the
        // main thread up.
        const std::string music =
            writeTone(folder / "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 5.0, kToneHz);
        mainThread.time([&] { manager->playBackgroundMusic(music, true); });
        EXPECT_FALSE(session->isOtherAudioPlaying());
    }
    EXPECT_LT(mainThread.longest, kLongestBlock) << "the main thread was held up " << mainThread.ms() << " ms";
    std::printf("the session's start with the server stopped: %ld ms\n", mainThread.ms());
    // The server's first answer: the other program is heard, and the game's
    // music, asked for before it came, waits no more and never starts.
    EXPECT_TRUE(turnUntil([&] { return session->isOtherAudioPlaying(); }));
    EXPECT_FALSE(manager->willPlayBackgroundMusic());
    EXPECT_EQ(manager->audioSessionCategory(), AudioSession::CATEGORY_AMBIENT);
    EXPECT_TRUE(turnUntil([&] { return !manager->backgroundMusicAwaitsReading(); }));
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(turnUntil([&] { return session->currentRoute() == "game_out"; })) << session->currentRoute();
}

// A server that takes the connection and never answers: the music asked for
// before its first answer does not hold the asking thread up (its file is
// opened, nothing waits), and starts when the wait's bound, half a second,
// has passed, as the frames run; the server has still said nothing then.
TEST_F(SlowServerTest, MusicAskedForBeforeAnAnswerStartsWhenTheWaitsBoundPasses) {
    GSAudioManager::end();
    AudioSession::shutdown();
    SilentServer silent(folder / "silent-server");
    ASSERT_TRUE(silent.listening());
    const std::string music = writeTone(folder / "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 5.0, kToneHz);
    {
        ScopedEnvironment silentServer;
        silentServer.set("PULSE_SERVER", "unix:" + folder / "silent-server");
        session = AudioSession::getInstance();
        GSAudioManager* manager = GSAudioManager::sharedManager();
        ASSERT_FALSE(session->otherAudio().answered);

        const Clock::time_point asked = Clock::now();
        manager->playBackgroundMusic(music, true);
        const auto asking = Clock::now() - asked;
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        EXPECT_TRUE(manager->backgroundMusicAwaitsReading());
        // Well within the half second a wait for the server would take (under
        // a millisecond unless a sanitizer or a loaded machine slows it).
        EXPECT_LT(asking, kLongestBlock);

        // The frames' updates and the main loop, as the game runs them.
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        const Clock::time_point deadline = asked + std::chrono::seconds(4);
        while (!manager->isBackgroundMusicPlaying() && Clock::now() < deadline) {
            scheduler->update(1.0f / 60);
            RunLoop::main()->runOnce(5000);
        }
        const auto started = Clock::now() - asked;
        EXPECT_TRUE(manager->isBackgroundMusicPlaying());
        EXPECT_FALSE(manager->backgroundMusicAwaitsReading());
        EXPECT_GE(started, std::chrono::milliseconds(500)) << "it started before the wait's bound";
        EXPECT_FALSE(session->otherAudio().read) << "the server said nothing";
        std::printf("asking for the music took %.3f ms; it started %.0f ms after\n",
                    std::chrono::duration<double, std::milli>(asking).count(),
                    std::chrono::duration<double, std::milli>(started).count());
        GSAudioManager::end();
        AudioSession::shutdown();
    }
    // The private server again for the tests after.
    session = AudioSession::getInstance();
}

}  // namespace
}  // namespace ge::test
