// The game's own executable as `make play` runs it, headless (SDL's offscreen
// driver), with no sound device and no network (the game server's address is
// a closed port on this machine): it draws its first frame, says what it
// cannot use (the sound libraries say nothing), and on SIGTERM (as on closing
// its window) saves and ends cleanly, leaving the player's record in the XDG
// data folder. Without a display, or with one that cannot be opened, the game
// in a window ends at once; a start that cannot go on tells the player in a
// message box of the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "E2ETestSupport.h"
#include "model/SaveFiles.h"
#include "support/AudioTestSupport.h"
#include "support/ChildProcess.h"
#include "support/XvfbServer.h"

namespace game_test {
namespace {

class ExecutableTest : public E2ETest {};

TEST_F(ExecutableTest, StartsOfflineAndSilentAndEndsCleanlyOnTermination) {
    // Port 9 (discard) on this machine answers nothing.
    folder.write("data/quorvel-varn/online_settings.json", "{\"server_url\": \"http://127.0.0.1:9\"}");
    // No sound device: on a machine without sound output, as a player's game
    // finds it; elsewhere with no sound back-end at all.
    std::vector<std::string> environment = ge::test::machineHasSoundOutput()
                                               ? std::vector<std::string>{"ALSOFT_DRIVERS=none"}
                                               : ge::test::noSoundOutputEnvironment(folder.path());
    environment.push_back("SDL_VIDEODRIVER=offscreen");
    // The sanitizers' leak report would name the GL driver's own leaks.
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    ge::test::ChildProcess game(GE_GAME_EXECUTABLE, environment);
    ASSERT_TRUE(game.started());
    // What it cannot use is named before the first frame, by the game alone.
    ASSERT_TRUE(game.waitForLine("first frame drawn", std::chrono::seconds(60))) << game.report();
    EXPECT_NE(game.output().find("audio: no sound output device"), std::string::npos) << game.output();
    EXPECT_NE(game.output().find("GL: "), std::string::npos) << game.output();
    for (const char* library : {"ALSA lib", "AL lib"}) {
        EXPECT_EQ(game.output().find(library), std::string::npos) << library << " in:\n" << game.output();
    }
    // The loading screen asks the server: the failure is named.
    EXPECT_TRUE(game.waitForLine("Server: request", std::chrono::seconds(30))) << game.report();
    EXPECT_TRUE(ge::test::ChildProcess::exitedWith(game.terminate(), 0)) << game.report();

    const SaveFileContents files = readSaveFiles(dataFolder());
    EXPECT_EQ(files.user.result, LocalDataPort::ReadResult::READ);
}

// Started where there is no display, the game in a window ends at once with
// one line that names what it looked for and the headless way to play.
TEST_F(ExecutableTest, WithoutADisplayItSaysSoInOneLineAndFails) {
    ge::test::ChildProcess game(GE_GAME_EXECUTABLE, {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitForLine("WAYLAND_DISPLAY", std::chrono::seconds(30))) << game.report();
    EXPECT_TRUE(ge::test::ChildProcess::exitedWithFailure(game.wait())) << game.report();
    const std::string& out = game.output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    for (const char* named : {"DISPLAY", "WAYLAND_DISPLAY", "quorvel-varn-headless", "GE_SCRIPT"}) {
        EXPECT_NE(out.find(named), std::string::npos) << named << " in: " << out;
    }
    EXPECT_FALSE(std::filesystem::exists(dataFolder())) << "nothing of the player's is made";
}

// A display number that no X server holds on this machine: neither its lock
// file nor its socket exists.
int unusedDisplayNumber() {
    for (int number = 4242;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n))
            return number;
    }
}

// A display named but not there (a stale DISPLAY, an X server not up yet, a
// remote shell without forwarding): the game ends at once with one line that
// names it, and runs nowhere unseen.
TEST_F(ExecutableTest, WithADisplayThatCannotBeOpenedItSaysWhichInOneLineAndFails) {
    const std::string display = ":" + std::to_string(unusedDisplayNumber());
    ge::test::ChildProcess game(GE_GAME_EXECUTABLE, {"SDL_VIDEODRIVER=", "DISPLAY=" + display, "WAYLAND_DISPLAY=",
                                                     "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitForLine("cannot open its window", std::chrono::seconds(60))) << game.report();
    EXPECT_TRUE(ge::test::ChildProcess::exitedWith(game.wait(), 1)) << game.report();
    const std::string& out = game.output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("X display \"" + display + "\" (DISPLAY)"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dataFolder())) << "nothing of the player's is made";
}

// A start that cannot go on (resources missing, no OpenGL ES 2.0 window)
// says why on standard error and, with a display (an X server of the test's
// own), in a message box of the desktop that waits for the player; with
// SDL's offscreen driver there is none and the game ends at once.
TEST_F(ExecutableTest, AStartThatCannotGoOnTellsThePlayerInAMessageBox) {
    ge::test::XvfbServer x;
    if (!x.started()) GTEST_SKIP() << x.problem();
    const std::string noResources = "GE_RESOURCE_DIR=" + folder / "no-resources";
    folder.write("no-resources/.keep", "");
    const struct {
        const char* name;
        std::vector<std::string> environment;
        const char* line;
        bool box;
    } cases[] = {
        {"resources missing", {"SDL_VIDEODRIVER=x11", noResources},
         "The game cannot start: these resources are missing", true},
        // Neither EGL's library nor GLX's loads (the window may take either).
        {"no GL",
         {"SDL_VIDEODRIVER=x11", "SDL_VIDEO_EGL_DRIVER=" + folder / "no-egl.so",
          "SDL_OPENGL_LIBRARY=" + folder / "no-gl.so"},
         "The game cannot start: its window with OpenGL ES 2.0 cannot open on this desktop (SDL: ", true},
        {"resources missing, offscreen", {"SDL_VIDEODRIVER=offscreen", noResources},
         "The game cannot start: these resources are missing", false},
        // The box shows on the display that opens.
        {"its display cannot be opened, another can",
         {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + folder / "no-compositor"},
         "cannot open its window: the Wayland display", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's own variables first: they win over the same names after.
        std::vector<std::string> environment = c.environment;
        environment.insert(environment.end(), {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY=", "ALSOFT_DRIVERS=null",
                                               "ASAN_OPTIONS=detect_leaks=0"});
        ge::test::ChildProcess game(GE_GAME_EXECUTABLE, environment);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.waitForLine(c.line, std::chrono::seconds(60))) << game.report();
        if (!c.box) {
            EXPECT_TRUE(ge::test::ChildProcess::exitedWith(game.wait(), 1)) << game.report();
            continue;
        }
        // The box carries the game's title and waits for the player; once it
        // is closed, the game ends. The box is a fresh start of the whole
        // (sanitized) program, slow on a loaded machine: the wait ends early
        // only when the game ends without one.
        std::string box;
        bool endedWithoutBox = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (box.empty() && !endedWithoutBox && std::chrono::steady_clock::now() < giveUp) {
            for (const ge::test::XvfbServer::Window& window : x.windows()) {
                if (window.name == "Quorvel: Varn") box = window.id;
            }
            if (box.empty()) {
                endedWithoutBox = game.poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        ASSERT_FALSE(endedWithoutBox) << "the game ended without a box: " << game.report();
        ASSERT_FALSE(box.empty()) << "no box after 3 minutes: " << game.report();
        EXPECT_FALSE(game.poll()) << "the game waits while the box shows: " << game.report();
        ASSERT_TRUE(x.closeClient(box));
        bool ended = false;
        for (int i = 0; i < 1200 && !(ended = game.poll()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(ended) << game.report();
        EXPECT_TRUE(ge::test::ChildProcess::exitedWith(game.wait(), 1)) << game.report();
    }
}

}  // namespace
}  // namespace game_test
