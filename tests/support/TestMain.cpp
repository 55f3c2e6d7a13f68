// The main of every test program. It sets the environment the tests run in
// (headless video, the null sound driver, no sound server, the sound
// libraries' settings, a home and data folders inside the build tree) and the
// sanitizers' options, so that a test program behaves the
// same under CTest and when run by hand.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "director/Director.h"
#include "support/AudioTestSupport.h"

extern "C" {
// Read by the sanitizer runtimes before main. The leak checker does not follow
// the thread-local blocks of libraries loaded at run time
// (intercept_tls_get_addr=0): its record of them can hold stale ranges once a
// driver is unloaded, and scanning those crashes the check at exit.
const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:intercept_tls_get_addr=0";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
const char* __lsan_default_options() { return "print_suppressions=0"; }
// Leaks inside the system GL driver and its loaders, and inside fontconfig
// (its own initialisation, and the patterns Pango leaves to it even in a
// minimal program); never our code.
const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\n"
           "leak:libGLESv2.so\n"
           "leak:libEGL.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libdrm\n"
           "leak:libX11.so\n"
           "leak:libxcb\n"
           "leak:libdbus\n"
           "leak:libfontconfig.so\n";
}
}

namespace {

void makeFolder(const std::string& path) { ::mkdir(path.c_str(), 0700); }

void prepareEnvironment() {
    // Keep what the caller chose for the drivers; default to headless and silent.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    // Never touch the real home: every test program writes inside the build tree.
    const std::string home = std::string(GE_BINARY_DIR) + "/test-home";
    makeFolder(home);
    makeFolder(home + "/data");
    makeFolder(home + "/config");
    makeFolder(home + "/cache");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    // No desktop service (the secret store) is ever reached: the session bus
    // is a socket that does not exist.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home + "/no-session-bus").c_str(), 1);
    // Nor the desktop's sound server: the audio session finds none (the
    // session's own tests start a private one), unless a run of the game's
    // scripts is given one (GE_TEST_SOUND_SERVER, the sound benchmark's).
    const char* server = std::getenv("GE_TEST_SOUND_SERVER");
    ::setenv("PULSE_SERVER", server && *server ? server : ("unix:" + home + "/no-sound-server").c_str(), 1);
}

// The GL driver loads and unloads its rasteriser with each context. Leaks it
// makes inside the rasteriser could only be named once it is gone, so keep it
// loaded for the life of the process: the suppressions above can then match.
void keepGLDriverLoaded() {
    static const char* const kDrivers[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib64/dri/swrast_dri.so",
        "/usr/lib/dri/swrast_dri.so",
    };
    for (const char* path : kDrivers) {
        if (::dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) break;
    }
    ::dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

}  // namespace

int main(int argc, char** argv) {
    prepareEnvironment();
    ge::Director::install();
    ge::prepareAudioEnvironment(ge::test::testAudioIdentity());
    keepGLDriverLoaded();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
