// What the sound libraries (ALSA, OpenAL Soft) print while the default device
// is opened. Without any sound output they stay quiet (the engine names the
// missing device itself, and its output waits for a sound server); when an
// output is named but fails, their messages pass. Either way their settings are made in the environment at the start,
// never later, when other threads may be reading it. OpenAL Soft reads its
// settings once per process, so each case opens the device in a process of
// its own (a death test's child).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/TempFolder.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/AudioSession.h"
#include "support/AudioTestSupport.h"

namespace ge::test {
namespace {

constexpr int kLibrarySpoke = 3;
constexpr int kEnvironmentChanged = 4;

std::vector<std::string> environmentNow() {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) entries.push_back(*e);
    return entries;
}

// Starts as a program does with the environment changed ("NAME=value"; an
// empty value unsets the variable), then opens and closes the default device
// and the audio session while both output streams go to a file; prints what
// was written and ends the process: kLibrarySpoke when ALSA or OpenAL Soft
// wrote a line, kEnvironmentChanged when the environment changed after the
// start (other threads may read it by then), 0 otherwise.
[[noreturn]] void openDefaultDevice(const std::vector<std::string>& environment, const std::string& capture) {
    for (const std::string& entry : environment) {
        const size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals), value = entry.substr(equals + 1);
        if (value.empty()) {
            ::unsetenv(name.c_str());
        } else {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ::unsetenv("ALSOFT_LOGLEVEL");
    prepareAudioEnvironment(testAudioIdentity());
    const std::vector<std::string> atStart = environmentNow();
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int savedErr = ::dup(STDERR_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    void* device = AudioDevice::openDevice();
    AudioDevice::closeDevice(device);
    AudioSession::getInstance();
    const bool changed = environmentNow() != atStart;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedErr, STDERR_FILENO);

    std::ifstream in(capture);
    std::stringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    std::fprintf(stderr, "device %s; written: [%s]\n", device ? "opened" : "missing", written.c_str());
    const bool spoke = written.find("ALSA lib") != std::string::npos || written.find("AL lib") != std::string::npos;
    ::_exit(changed ? kEnvironmentChanged : spoke ? kLibrarySpoke : 0);
}

class LibraryMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (machineHasSoundOutput()) GTEST_SKIP() << "this machine has sound output";
    }

    TempFolder folder;
};

TEST_F(LibraryMessagesTest, WithoutSoundOutputTheLibrariesStayQuiet) {
    EXPECT_EXIT(openDefaultDevice(noSoundOutputEnvironment(folder.path()), folder / "written"),
                ::testing::ExitedWithCode(0), "device opened");
}

TEST_F(LibraryMessagesTest, AFailingOutputIsReportedByTheLibraries) {
    // A sound server is named, but nothing answers at its socket.
    std::vector<std::string> environment = noSoundOutputEnvironment(folder.path());
    environment.push_back("PULSE_SERVER=unix:" + (folder / "no-server"));
    EXPECT_EXIT(openDefaultDevice(environment, folder / "written"), ::testing::ExitedWithCode(kLibrarySpoke),
                "device opened");
}

}  // namespace
}  // namespace ge::test
