// The game's window carries who the game is to the desktop, so that the
// desktop matches it to the game's launcher: on X11 its class (WM_CLASS) is
// the desktop entry's name and its icon (_NET_WM_ICON) the game's own
// picture from its resources; on Wayland its application id is the desktop
// entry's name. The game's own executable, on an X server of the test's own
// and on a Wayland compositor nested in it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "E2ETestSupport.h"
#include "WindowReader.h"
#include "bench/support/WestonServer.h"
#include "renderer/Image.h"
#include "support/ChildProcess.h"
#include "support/XvfbServer.h"

namespace game_test {
namespace {

const std::string kAppId = GE_APP_ID;

class WindowIdentityTest : public E2ETest {
protected:
    void SetUp() override {
        // Port 9 (discard) on this machine answers nothing: the game plays offline.
        folder.write("data/quorvel-varn/online_settings.json", "{\"server_url\": \"http://127.0.0.1:9\"}");
    }

    // The game started with these variables, up to its first frame; the
    // sanitizers' leak report would name the GL driver's own leaks.
    void startGame(std::vector<std::string> environment) {
        environment.insert(environment.end(), {"ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"});
        game = std::make_unique<ge::test::ChildProcess>(GE_GAME_EXECUTABLE, environment);
        ASSERT_TRUE(game->started());
        ASSERT_TRUE(game->waitForLine("first frame drawn", std::chrono::seconds(120))) << game->report();
    }

    // SIGTERM, as closing its window: it ends cleanly.
    void endGame() {
        EXPECT_TRUE(ge::test::ChildProcess::exitedWith(game->terminate(), 0)) << game->report();
    }

    std::unique_ptr<ge::test::ChildProcess> game;
};

// The picture's premultiplied RGBA pixels, as the engine reads it.
std::vector<uint8_t> premultipliedPixels(const std::string& path, int& width, int& height) {
    auto* image = new ge::Image();
    std::vector<uint8_t> pixels;
    if (image->initWithImageFileThreadSafe(path)) {
        width = image->getWidth();
        height = image->getHeight();
        pixels.assign(image->getData(), image->getData() + image->getDataLen());
    }
    image->release();
    return pixels;
}

TEST_F(WindowIdentityTest, TheX11WindowHasTheDesktopEntrysClassAndTheGamesIcon) {
    ge::test::XvfbServer x;
    if (!x.started()) GTEST_SKIP() << x.problem();
    ASSERT_NO_FATAL_FAILURE(startGame({"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display(), "WAYLAND_DISPLAY="}));
    unsigned long window = 0;
    for (const ge::test::XvfbServer::Window& w : x.windows()) {
        if (w.name == "Quorvel: Varn") window = std::stoul(w.id, nullptr, 16);
    }
    ASSERT_NE(window, 0u) << "no window of the game";
    WindowReader reader(x.display());
    ASSERT_TRUE(reader.open());
    // Its instance and class, each ended by a zero byte.
    EXPECT_EQ(reader.bytes(window, "WM_CLASS"), kAppId + '\0' + kAppId + '\0');

    // Width, height, then one ARGB word (straight alpha) a pixel.
    const std::vector<unsigned long> icon = reader.cardinals(window, "_NET_WM_ICON");
    int width = 0, height = 0;
    const std::vector<uint8_t> art =
        premultipliedPixels(std::string(GE_GAME_RESOURCE_DIR) + "/window_icon.png", width, height);
    ASSERT_FALSE(art.empty());
    ASSERT_EQ(icon.size(), 2u + static_cast<size_t>(width) * height) << "an icon of " << width << " x " << height;
    EXPECT_EQ(icon[0], static_cast<unsigned long>(width));
    EXPECT_EQ(icon[1], static_cast<unsigned long>(height));
    size_t unlike = 0;
    for (size_t i = 0; i + 2 < icon.size(); ++i) {
        const unsigned long argb = icon[i + 2];
        const unsigned alpha = (argb >> 24) & 0xff;
        const unsigned straight[3] = {unsigned(argb >> 16) & 0xff, unsigned(argb >> 8) & 0xff, unsigned(argb) & 0xff};
        bool same = alpha == art[4 * i + 3];
        for (int c = 0; c < 3; ++c) {
            const int premultiplied = static_cast<int>((straight[c] * (alpha + 1)) >> 8);
            same = same && std::abs(premultiplied - art[4 * i + c]) <= 1;
        }
        unlike += !same;
    }
    EXPECT_EQ(unlike, 0u) << "pixels of the window's icon unlike the game's window_icon.png";
    endGame();
}

TEST_F(WindowIdentityTest, TheWaylandWindowHasTheDesktopEntrysApplicationId) {
    ge::test::XvfbServer x;
    if (!x.started()) GTEST_SKIP() << x.problem();
    ge::bench::WestonServer weston(x.display(), 800, 1000);
    if (!weston.started()) GTEST_SKIP() << weston.problem();
    // WAYLAND_DEBUG: libwayland logs the requests the game sends.
    ASSERT_NO_FATAL_FAILURE(startGame({"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + weston.socket(),
                                       "XDG_RUNTIME_DIR=" + weston.runtimeFolder(), "DISPLAY=",
                                       "WAYLAND_DEBUG=client"}));
    EXPECT_NE(game->output().find(".set_app_id(\"" + kAppId + "\")"), std::string::npos)
        << "the game's window gave no application id " << kAppId;
    endGame();
}

}  // namespace
}  // namespace game_test
