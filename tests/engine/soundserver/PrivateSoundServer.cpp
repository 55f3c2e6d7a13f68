/*
 * Runs a PulseAudio daemon as a child process and drives it with the pactl and pacat tools.
 * start() writes the daemon's configuration into a new temporary folder, points PULSE_SERVER at
 * the socket there and retries pactl until the daemon replies. That variable must be set first,
 * since pactl() finds the server through the environment. stop() ends the daemon and deletes the
 * folder, and also cleans up when a start fails.
 */
#include "engine/soundserver/PrivateSoundServer.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace ge::test {

namespace {

const char* const kDaemon = "/usr/bin/pulseaudio";
const char* const kPactl = "/usr/bin/pactl";
const char* const kPacat = "/usr/bin/pacat";

// A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the daemon before the first test and stops it after the last.
class SoundServerEnvironment : public ::testing::Environment {
public:
    // The result is dropped, so a failed start fails no test here; failure() keeps the reason.
    void SetUp() override { PrivateSoundServer::shared().start(); }
    void TearDown() override { PrivateSoundServer::shared().stop(); }
};

// Registered during static initialization, before main runs the tests; googletest owns and deletes
// the object.
[[maybe_unused]] ::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment());

}  // namespace

PrivateSoundServer& PrivateSoundServer::shared() {
    static PrivateSoundServer server;
    return server;
}

bool PrivateSoundServer::start() {
    // Checked before anything is created, so this early return leaves nothing to clean up.
    for (const char* tool : {kDaemon, kPactl, kPacat}) {
        if (::access(tool, X_OK) != 0) {
            _failure = std::string("no ") + tool + " (the packages pulseaudio and pulseaudio-utils)";
            return false;
        }
    }
    // Under /tmp: a socket's path must stay short.
    char pattern[] = "/tmp/ge-sound-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so pattern has to be a writable array.
    if (!::mkdtemp(pattern)) {
        _failure = "no folder for the sound server";
        return false;
    }
    _folder = pattern;
    _socket = _folder + "/native";
    for (const char* sub : {"/home", "/run", "/state"}) ::mkdir((_folder + sub).c_str(), 0700);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the daemon reads it.
    std::ofstream(_folder + "/server.pa") << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << _socket
                                           << "\nload-module module-null-sink sink_name=game_out\n";
    const std::string log = _folder + "/server.log";
    _daemon = std::make_unique<ChildProcess>(
        kDaemon,
        std::vector<std::string>{"-n", "-F", _folder + "/server.pa", "--daemonize=no",
                                 // Gone ten seconds after its last client: a test program that dies
                                 // leaves no daemon behind (the session stays connected meanwhile).
                                 "--exit-idle-time=10",
                                 "--use-pid-file=no", "--disable-shm=yes", "--log-target=file:" + log},
        std::vector<std::string>{"HOME=" + _folder + "/home", "XDG_RUNTIME_DIR=" + _folder + "/run",
                                 "XDG_CONFIG_HOME=" + _folder + "/home", "PULSE_RUNTIME_PATH=" + _folder + "/run",
                                 "PULSE_STATE_PATH=" + _folder + "/state"},
        false);
    ::setenv("PULSE_SERVER", ("unix:" + _socket).c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // A daemon that has already ended stops the wait at once instead of using up the 15 seconds.
    while (_daemon->started() && !_daemon->poll() && std::chrono::steady_clock::now() < deadline) {
        if (pactl("info") == 0) {
            // Both the game's OpenAL output and the session meet the daemon.
            ::setenv("ALSOFT_DRIVERS", "pulse", 1);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The log lies in the folder stop() deletes, so it is read first.
    _failure = "the PulseAudio daemon did not start: " + readFile(log);
    stop();
    return false;
}

void PrivateSoundServer::stop() {
    if (_daemon) {
        if (!_daemon->poll()) _daemon->terminate();
        _daemon.reset();
    }
    // Clearing the path makes a second stop() harmless, as when TearDown follows a failed start.
    if (!_folder.empty()) {
        std::error_code ignored;
        // With an error code passed, a failed removal does not throw.
        std::filesystem::remove_all(_folder, ignored);
        _folder.clear();
    }
}

// The shell splits the arguments, so one string can hold several words, and error output is merged
// into the text. Gives -1 if the pipe cannot be opened or the command did not exit normally.
int PrivateSoundServer::pactl(const std::string& arguments, std::string* output) const {
    FILE* pipe = ::popen((std::string(kPactl) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[512];
    size_t n = 0;
    while ((n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// /dev/zero has no end, so the stream does not run out by itself; the caller owns the process.
std::unique_ptr<ChildProcess> PrivateSoundServer::play(const std::string& role) const {
    return std::make_unique<ChildProcess>(
        kPacat, std::vector<std::string>{"--playback", "--raw", "--property=media.role=" + role, "/dev/zero"},
        std::vector<std::string>{}, false);
}

}  // namespace ge::test
