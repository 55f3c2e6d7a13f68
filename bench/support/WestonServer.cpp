/*
 * Starts weston as a child process and waits until its socket exists. The constructor makes a
 * runtime folder, builds weston's arguments and environment, spawns it and polls for the socket. A
 * step that fails sets _problem and leaves _pid at -1, so started() is false. The destructor ends
 * a running child, then removes the folder.
 */
#include "support/WestonServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace ge::bench {

namespace {

// How long weston may take to open its socket.
constexpr auto kStartLimit = std::chrono::seconds(20);

}  // namespace

WestonServer::WestonServer(const std::string& xDisplay, int width, int height) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/ge-weston-XXXXXX";  // made with mode 0700, as the runtime folder must be
    if (!::mkdtemp(folder)) {
        _problem = "no runtime folder for weston";
        return;
    }
    _runtime = folder;
    std::vector<std::string> args = {"weston",
                                     "--backend=x11-backend.so",
                                     "--use-pixman",
                                     "--no-config",
                                     "--idle-time=0",
                                     "--socket=" + _socket,
                                     "--width=" + std::to_string(width),
                                     "--height=" + std::to_string(height)};
    // The pointers lead into the strings of args, as envp's do into env: neither vector may change
    // before the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // This process's environment, with the X server and the runtime folder.
    std::vector<std::string> env;
    // The old entries are dropped so that no name appears twice. WAYLAND_DISPLAY gets no new
    // value, as this weston is a client of the X server.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
            entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("DISPLAY=" + xDisplay);
    env.push_back("XDG_RUNTIME_DIR=" + _runtime);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The error comes back as the return value, not in errno.
    const int spawned = posix_spawnp(&pid, "weston", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        _problem = "weston cannot start: install the package weston";
        return;
    }
    // Up once its socket is there; gone when it ended meanwhile.
    const auto until = std::chrono::steady_clock::now() + kStartLimit;
    const std::filesystem::path socketPath = std::filesystem::path(_runtime) / _socket;
    while (!std::filesystem::exists(socketPath)) {
        int status = 0;
        // With WNOHANG, waitpid gives 0 while weston runs. Getting the pid means it has ended and
        // is now reaped, so _pid stays -1 and the destructor does not signal a number that may
        // belong to another process.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            _problem = "weston ended at its start (its X11 back-end needs the X server " + xDisplay + ")";
            return;
        }
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            _problem = "weston opened no socket";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    _pid = pid;
}

WestonServer::~WestonServer() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
    // Reached after a failed start too, once the folder was made. A running weston has been waited
    // for by now, and a failed removal lands in the error code instead of throwing from the
    // destructor.
    if (!_runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_runtime, ignored);
    }
}

}  // namespace ge::bench
