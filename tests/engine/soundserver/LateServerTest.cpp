// A game started before the desktop's sound server (an autostart at login)
// finds the server when it comes: its sound plays through OpenAL's own output
// meanwhile, or waits without one, and moves to the server once it answers.
// The game is a process of its own (ge-sound-probe, the game's audio manager
// playing a tone as music), the server a private daemon started seconds
// after it. A server that starts at login makes its socket in the runtime
// folder: the game closes OpenAL's own output device before it connects, so
// that the server can have the sound card.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/TempFolder.h"
#include "support/AudioTestSupport.h"
#include "support/ChildProcess.h"
#include "support/PrivateSoundServer.h"

namespace ge::test {
namespace {

TEST(LateServerTest, TheGameIsHeardOnAServerThatComesAfterIt) {
    const struct {
        const char* name;
        const char* drivers;  // OpenAL's outputs meanwhile
        const char* news;     // what the game says when the server comes
    } cases[] = {
        {"OpenAL's own output meanwhile", "ALSOFT_DRIVERS=null", "audio: the sound moves to the sound server's output"},
        {"no output meanwhile", "ALSOFT_DRIVERS=none", "audio session: the interruption is over"},
    };
    TempFolder folder;
    const std::string tone = writeTone(folder / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 2.0, 440.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSoundServer server;
        if (!server.prepare()) GTEST_SKIP() << server.failure();
        ChildProcess game(GE_SOUND_PROBE, {tone}, {"PULSE_SERVER=" + server.address(), c.drivers});
        ASSERT_TRUE(game.waitForLine("started", std::chrono::seconds(30))) << game.report();
        ASSERT_TRUE(server.launch()) << server.failure();

        // The connection's pause between tries is five seconds at most.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.streamsOf(game.pid()).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_FALSE(server.streamsOf(game.pid()).empty()) << game.report();
        EXPECT_TRUE(game.waitForLine(c.news, std::chrono::seconds(30))) << game.report();
        // Half of a second of the server's output, after the move.
        std::vector<float> heard = server.record("game_out", 1.0);
        heard.erase(heard.begin(), heard.begin() + static_cast<long>(heard.size() / 2));
        EXPECT_GT(toneLevel(heard, 44100, 440.0), 0.05) << game.report();
    }
}

// Whether the process `pid` has a thread named `name`.
bool hasThread(pid_t pid, const std::string& name) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    bool found = false;
    while (dirent* task = folder ? ::readdir(folder) : nullptr) {
        std::ifstream comm(tasks + "/" + task->d_name + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name) found = true;
    }
    if (folder) ::closedir(folder);
    return found;
}

// The inotify watches that the process `pid` holds (one line "inotify wd:"
// each in its descriptors' fdinfo).
int inotifyWatches(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    DIR* folder = ::opendir((process + "/fdinfo").c_str());
    int watches = 0;
    while (dirent* entry = folder ? ::readdir(folder) : nullptr) {
        std::ifstream info(process + "/fdinfo/" + entry->d_name);
        for (std::string line; std::getline(info, line);) {
            if (line.rfind("inotify wd:", 0) == 0) ++watches;
        }
    }
    if (folder) ::closedir(folder);
    return watches;
}

// While the game is connected to a server it watches no folder for a
// starting server's socket: nothing piles up for it there. Once the server
// is lost it watches again, and finds the next server that starts there by
// its socket.
TEST(LateServerTest, TheSocketWatchRestsWhileConnectedAndFindsTheNextServer) {
    TempFolder folder;
    const std::string tone = writeTone(folder / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 2.0, 440.0);
    PrivateSoundServer server;
    if (!server.prepare()) GTEST_SKIP() << server.failure();
    ASSERT_TRUE(server.launch()) << server.failure();
    ChildProcess game(GE_SOUND_PROBE, {tone}, {"PULSE_SERVER=" + server.address(), "ALSOFT_DRIVERS=null"});
    // Both connections: the streams' (the game's stream) and the monitor's.
    auto connected = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.streamsOf(game.pid()).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !server.streamsOf(game.pid()).empty();
    };
    ASSERT_TRUE(game.waitForLine("audio: connected to the sound server", std::chrono::seconds(30))) << game.report();
    ASSERT_TRUE(connected()) << game.report();
    EXPECT_EQ(inotifyWatches(game.pid()), 0) << game.report();

    server.crash();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (inotifyWatches(game.pid()) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(inotifyWatches(game.pid()), 0) << game.report();
    ASSERT_TRUE(server.launch()) << server.failure();
    EXPECT_TRUE(game.waitForLine("audio: a sound server's socket appeared; connecting to it now",
                                 std::chrono::seconds(30)))
        << game.report();
    ASSERT_TRUE(game.waitForLine("audio: connected to the sound server again", std::chrono::seconds(30)))
        << game.report();
    ASSERT_TRUE(connected()) << game.report();
    EXPECT_EQ(inotifyWatches(game.pid()), 0) << game.report();
}

TEST(LateServerTest, OpenALsOwnOutputClosesWhenAServersSocketAppears) {
    TempFolder folder;
    const std::string tone = writeTone(folder / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 2.0, 440.0);
    const std::string clientConfig = folder / "client.conf";
    std::ofstream(clientConfig) << "autospawn = no\n";
    PrivateSoundServer server;
    if (!server.prepare(true)) GTEST_SKIP() << server.failure();
    // No server named: libpulse looks in the runtime folder, where the
    // daemon makes its socket (and the folder "pulse" for it) when it starts.
    ChildProcess game(GE_SOUND_PROBE, {tone},
                      {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_CLIENTCONFIG=" + clientConfig,
                       "XDG_RUNTIME_DIR=" + server.runtimeFolder(), "ALSOFT_DRIVERS=null"});
    ASSERT_TRUE(game.waitForLine("started", std::chrono::seconds(30))) << game.report();
    // The sound plays through OpenAL's own output, fed by a thread of ours.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!hasThread(game.pid(), "ge-sound-feed") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(hasThread(game.pid(), "ge-sound-feed")) << game.report();

    ASSERT_TRUE(server.launch()) << server.failure();
    EXPECT_TRUE(game.waitForLine("audio: the sound moves to the sound server's output", std::chrono::seconds(30)))
        << game.report();
    // Both lines come from the thread of the game's stream, in order (the
    // monitor's connection, which says "connected", has a thread of its own).
    const std::string& said = game.output();
    const size_t closed = said.find("OpenAL's own output");
    const size_t moved = said.find("audio: the sound moves to the sound server's output");
    ASSERT_NE(closed, std::string::npos) << said;
    EXPECT_LT(closed, moved) << said;
    EXPECT_FALSE(hasThread(game.pid(), "ge-sound-feed"));
    EXPECT_FALSE(server.streamsOf(game.pid()).empty());
}

}  // namespace
}  // namespace ge::test
