/*
 * Runs a private X server as a child process and asks it about its windows. The constructor spawns
 * it and waits for the display number on a pipe; only then is _pid set, which is what started()
 * tests. Listing and closing windows run command-line tools against that display through a shell,
 * and give an empty list or false without a server. The destructor ends the child and reaps it.
 */
#include "support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern char** environ;

namespace ge::test {

namespace {

// Empty PATH entries are skipped, and an unset PATH finds nothing. With "/usr/bin:/bin" the first
// pass tests characters 0 to 7; the next starts at 9 and, finding no further colon, is the last.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Xvfb takes the first free display number and writes it to the pipe
// (-displayfd); its own output goes nowhere. It never resets: by default an
// X server starts over each time its last client leaves, and a client that
// connects meanwhile (a message box while the test's own window lister has
// just quit) is hung up on before it gets its first reply.
XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& arguments) {
    if (!onPath("Xvfb")) {
        _problem = "no Xvfb here: install the package xvfb";
        return;
    }
    int numberPipe[2];
    if (::pipe2(numberPipe, O_CLOEXEC) != 0) {
        _problem = "no pipe";
        return;
    }
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change before the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, numberPipe[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    // The parent's own write end has to be closed before reading: while it is open, an Xvfb that
    // dies early gives no end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(numberPipe[1]);
    if (spawned != 0) {
        ::close(numberPipe[0]);
        _problem = "Xvfb cannot start";
        return;
    }
    // Each byte may take up to 20 seconds. "99" and a newline become display ":99"; end of file or
    // a timeout before the first digit leaves the number empty.
    std::string number;
    pollfd ready{numberPipe[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 20000) == 1 && ::read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(numberPipe[0]);
    if (number.empty()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        _problem = "Xvfb found no display";
        return;
    }
    _pid = pid;
    _display = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    ::waitpid(_pid, nullptr, 0);
}

std::vector<XvfbServer::Window> XvfbServer::windows() const {
    std::vector<Window> windows;
    if (!started()) return windows;
    const std::string command = "xwininfo -display " + _display + " -root -children 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(command.c_str(), "r"), ::pclose);
    if (!out) return windows;
    char line[1024];
    while (std::fgets(line, sizeof line, out.get())) {
        // "     0x400002 "Title": ()  226x100+399+222  +399+222"
        const std::string text = line;
        const size_t id = text.find("0x");
        const size_t open = text.find(" \"");
        const size_t close = text.rfind("\":");
        // The last quote and colon end the title, so quotes inside it survive. An empty title puts
        // close at open + 2; anything nearer would make the length below wrap around.
        if (id == std::string::npos || open == std::string::npos || close == std::string::npos || close <= open + 1)
            continue;
        windows.push_back(Window{text.substr(id, text.find(' ', id) - id), text.substr(open + 2, close - open - 2)});
    }
    return windows;
}

// The id becomes part of a shell command, so anything but digits, lowercase a to f and x is
// refused.
bool XvfbServer::closeClient(const std::string& windowId) const {
    if (!started() || windowId.find_first_not_of("0123456789abcdefx") != std::string::npos) return false;
    const std::string command = "xkill -display " + _display + " -id " + windowId + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace ge::test
