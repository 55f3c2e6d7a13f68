// The application id reaches SDL's Wayland video through the environment
// only while the video starts: afterwards the environment holds what it held
// before, so no program the game starts takes the game's id. Other drivers'
// starts, and a program without an id, leave the environment alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/window/WindowIdentity.h"
#include "support/ScopedEnvironment.h"

namespace ge {
namespace {

const char* const kVariable = "SDL_VIDEO_WAYLAND_WMCLASS";

std::optional<std::string> variable() {
    const char* value = std::getenv(kVariable);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(WaylandAppIdTest, TheIdIsInTheEnvironmentOnlyWhileWaylandsVideoStarts) {
    const struct {
        const char* name;
        const char* appId;
        const char* driver;
        std::optional<std::string> before;
        std::optional<std::string> during;
    } cases[] = {
        {"wayland", "org.example.Game", "wayland", std::nullopt, "org.example.Game"},
        {"wayland, the user's own value", "org.example.Game", "wayland", "users.Own", "org.example.Game"},
        {"x11", "org.example.Game", "x11", std::nullopt, std::nullopt},
        {"x11, the user's own value", "org.example.Game", "x11", "users.Own", "users.Own"},
        {"no id", "", "wayland", "users.Own", "users.Own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setWindowIdentity({c.appId, ""});
        // The process's own value comes back at the case's end.
        test::ScopedEnvironment environment;
        environment.set(kVariable, c.before.value_or(""));
        if (!c.before) ::unsetenv(kVariable);
        {
            const WaylandAppIdForVideoStart start(c.driver);
            EXPECT_EQ(variable(), c.during);
        }
        EXPECT_EQ(variable(), c.before);
    }
    setWindowIdentity({});
}

}  // namespace
}  // namespace ge
