// A game started before the desktop's sound server (an autostart at login)
// finds the server when it comes: its sound plays through OpenAL's own output
// meanwhile, or waits without one, and moves to the server once it answers.
// The game is a process of its own (ge-sound-probe, the game's audio manager
// playing a tone as music), the server a private daemon started seconds
// after it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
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
        ASSERT_TRUE(game.waitForLine("started", std::chrono::seconds(30))) << game.output();
        ASSERT_TRUE(server.launch()) << server.failure();

        // The connection's pause between tries is five seconds at most.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.streamsOf(game.pid()).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_FALSE(server.streamsOf(game.pid()).empty()) << game.output();
        EXPECT_TRUE(game.waitForLine(c.news, std::chrono::seconds(30))) << game.output();
        // Half of a second of the server's output, after the move.
        std::vector<float> heard = server.record("game_out", 1.0);
        heard.erase(heard.begin(), heard.begin() + static_cast<long>(heard.size() / 2));
        EXPECT_GT(toneLevel(heard, 44100, 440.0), 0.05) << game.output();
    }
}

}  // namespace
}  // namespace ge::test
