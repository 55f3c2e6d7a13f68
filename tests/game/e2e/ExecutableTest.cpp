// The game's own executable as `make play` runs it, headless (SDL's offscreen
// driver), with no sound device and no network (the game server's address is
// a closed port on this machine): it draws its first frame, says what it
// cannot use, and on SIGTERM (as on closing its window) saves and ends
// cleanly, leaving the player's record in the XDG data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>

#include "E2ETestSupport.h"
#include "model/SaveFiles.h"
#include "support/ChildProcess.h"

namespace game_test {
namespace {

class ExecutableTest : public E2ETest {};

TEST_F(ExecutableTest, StartsOfflineAndSilentAndEndsCleanlyOnTermination) {
    // Port 9 (discard) on this machine answers nothing.
    folder.write("data/quorvel-varn/online_settings.json", "{\"server_url\": \"http://127.0.0.1:9\"}");
    ge::test::ChildProcess game(GE_GAME_EXECUTABLE,
                                {"SDL_VIDEODRIVER=offscreen",
                                 // No sound back-end at all: no device.
                                 "ALSOFT_DRIVERS=none",
                                 // The sanitizers' leak report would name the GL driver's own leaks.
                                 "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(game.started());
    // What it cannot use is named before the first frame.
    ASSERT_TRUE(game.waitForLine("first frame drawn", std::chrono::seconds(60))) << game.output();
    EXPECT_NE(game.output().find("audio: no sound output device"), std::string::npos) << game.output();
    EXPECT_NE(game.output().find("GL: "), std::string::npos) << game.output();
    // The loading screen asks the server: the failure is named.
    EXPECT_TRUE(game.waitForLine("Server: request", std::chrono::seconds(30))) << game.output();
    const int status = game.terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << game.output();

    const SaveFileContents files = readSaveFiles(dataFolder());
    EXPECT_EQ(files.user.result, LocalDataPort::ReadResult::READ);
}

}  // namespace
}  // namespace game_test
