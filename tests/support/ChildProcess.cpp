/*
 * Runs a program through posix_spawn, gathers its standard output and error into one string and
 * tells how it ended. No thread reads in the background: the output grows while the caller is
 * inside a method that reaches readSome, so a child that writes much can stall on a full pipe
 * between calls. Two marks steer the rest: _out turns to -1 once the output is over, and _ended is
 * set once the process has been reaped.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace ge::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& extraEnvironment,
                           bool keepOutput)
    : ChildProcess(program, {}, extraEnvironment, keepOutput) {}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnvironment, bool keepOutput) {
    // The extra variables replace those of the same name.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Whole names are compared, so PULSE_SERVER= replaces an inherited PULSE_SERVER=x but
        // leaves PULSE_SERVERS alone.
        for (const std::string& extra : extraEnvironment) replaced = replaced || nameOf(extra) == nameOf(entry);
        if (!replaced) env.push_back(entry);
    }
    // A name alone leaves the variable out.
    for (const std::string& extra : extraEnvironment) {
        if (extra.find('=') != std::string::npos) env.push_back(extra);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::vector<std::string> args = arguments;
    std::vector<char*> argv{path.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies that dup2 makes
    // lose the flag and stay open as its streams. When no pipe can be made, the output is thrown
    // away.
    if (keepOutput && ::pipe2(fds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (posix_spawn(&_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end too, reading would never reach the end of the output.
    if (fds[1] >= 0) ::close(fds[1]);
    _out = fds[0];
}

ChildProcess::~ChildProcess() {
    if (_pid > 0 && !_ended) kill();
    if (_out >= 0) ::close(_out);
}

// False means that nothing came in time or that the output is over; callers tell the two apart by
// _out.
bool ChildProcess::readSome(int timeoutMs) {
    if (_out < 0) return false;
    pollfd p{_out, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(_out, buffer, sizeof buffer);
    if (n <= 0) {
        ::close(_out);
        _out = -1;
        return false;
    }
    _output.append(buffer, static_cast<size_t>(n));
    return true;
}

bool ChildProcess::waitForLine(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Starts after the last match, so waiting twice for the same text needs it written twice.
        // Searching the gathered output also finds text split between two reads.
        const size_t found = _output.find(text, _scanned);
        if (found != std::string::npos) {
            _scanned = found + text.size();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || _out < 0) return false;
        readSome(static_cast<int>(left.count()));
    }
}

bool ChildProcess::poll() {
    if (_ended || _pid <= 0) return true;
    while (readSome(0)) {
    }
    // Reaps the process. Its status can be fetched once, so _ended keeps later calls away from a
    // number the system may give to another process.
    if (::waitpid(_pid, &_status, WNOHANG) == _pid) _ended = true;
    return _ended;
}

bool ChildProcess::kill() {
    if (poll()) return false;
    ::kill(_pid, SIGKILL);
    wait();
    return true;
}

int ChildProcess::terminate(rusage* usage) {
    if (!poll()) ::kill(_pid, SIGTERM);
    return wait(usage);
}

// Until the output ends or the process does: a program it started may hold
// the output open after it ended.
int ChildProcess::wait(rusage* usage) {
    if (_ended || _pid <= 0) return _status;
    rusage ignored;
    rusage* used = usage ? usage : &ignored;
    while (_out >= 0) {
        if (::wait4(_pid, &_status, WNOHANG, used) == _pid) {
            _ended = true;
            break;
        }
        // Waits at most 50 ms, so an exit is noticed soon even while another process keeps the
        // pipe open and silent.
        readSome(50);
    }
    while (readSome(0)) {
    }
    // Reached with the process not yet reaped when its output ended first, for instance because it
    // closed both streams; this call blocks until it ends.
    if (!_ended) ::wait4(_pid, &_status, 0, used);
    _ended = true;
    return _status;
}

}  // namespace ge::test

namespace ge::test {

bool ChildProcess::exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

bool ChildProcess::exitedWithFailure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

std::string ChildProcess::describeStatus(int status) {
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::sigabbrev_np(signal);
        return "killed by signal " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : "") +
               (WCOREDUMP(status) ? ", core dumped" : "");
    }
    return "status " + std::to_string(status);
}

namespace {

// The last `lines` lines of the text; `cut` tells whether lines came before.
std::string lastOutputLines(const std::string& text, size_t lines, bool& cut) {
    cut = false;
    size_t start = text.size();
    if (start > 0 && text[start - 1] == '\n') --start;  // the last line's own break
    // Each round steps back over one line break. For "a\nb\nc\n" and 2 lines, start goes 5, 3, 1
    // and "b\nc\n" is returned with cut true; asking for 3 runs out of breaks and gives the whole
    // text uncut.
    for (size_t n = 0; n < lines; ++n) {
        const size_t lineBreak = start == 0 ? std::string::npos : text.rfind('\n', start - 1);
        if (lineBreak == std::string::npos) return text;
        start = lineBreak;
    }
    cut = true;
    return text.substr(start + 1);
}

}  // namespace

std::string ChildProcess::report(size_t lines) {
    // A process that is ending (a crash, a sanitizer's report) is given a
    // second to end and say what it says.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!poll() && std::chrono::steady_clock::now() < deadline) {
        // Once the output is closed readSome returns at once, so the sleep keeps the loop from
        // spinning.
        if (!readSome(20)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string words;
    if (_pid <= 0) {
        words = "it never started";
    } else if (!_ended) {
        words = "it still runs (process " + std::to_string(_pid) + ")";
    } else {
        words = "it " + describeStatus(_status);
    }
    if (_output.empty()) return words + "; it wrote nothing";
    bool cut = false;
    std::string tail = lastOutputLines(_output, lines, cut);
    // A sanitizer's report that began before those lines is given whole
    // (its stacks say where), unless it is a long one.
    size_t report = std::string::npos;
    for (const char* mark : {"==ERROR: ", ": runtime error: "}) {
        const size_t at = _output.rfind(mark);
        if (at != std::string::npos && (report == std::string::npos || at > report)) report = at;
    }
    if (cut && report != std::string::npos && report < _output.size() - tail.size()) {
        // Goes back to the start of the line, to keep what is printed before the mark.
        const size_t lineStart = _output.rfind('\n', report);
        const std::string whole = _output.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
        if (std::count(whole.begin(), whole.end(), '\n') <= 400) {
            return words + "; its output from the sanitizer's report on:\n" + whole;
        }
    }
    return words + (cut ? "; the last " + std::to_string(lines) + " lines of its output:\n" : "; its output:\n") +
           tail;
}

CommandRun runCommand(const std::string& command) {
    // The vectors are spelled out because a bare {} as third argument would match the bool
    // keepOutput of the other constructor, and -c would be taken as an environment entry.
    ChildProcess shell("/bin/sh", std::vector<std::string>{"-c", command}, std::vector<std::string>{});
    CommandRun run;
    run.status = shell.wait();
    run.report = command + "\n" + shell.report();
    return run;
}

}  // namespace ge::test
