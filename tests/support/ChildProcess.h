#pragma once
// A program started as a process of its own, with this process's environment
// and some variables more (or in place of those of the same name; a name
// alone, without "=", leaves the variable out); its output (both streams) is
// read through a pipe, or thrown away. The destructor kills it (SIGKILL) if it still runs.
// A failed check says how it ended and what it said last (report).
//
//   ChildProcess game("/path/to/game", {"SDL_VIDEODRIVER=offscreen"});
//   ASSERT_TRUE(game.started());
//   ASSERT_TRUE(game.waitForLine("first frame drawn", std::chrono::seconds(20))) << game.report();
//   EXPECT_TRUE(ChildProcess::exitedWith(game.terminate(), 0)) << game.report();
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace ge::test {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& extraEnvironment,
                 bool keepOutput = true);
    // The same with arguments after the program's name.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& extraEnvironment, bool keepOutput = true);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    // Reads the output until a line holds `text`; false at its end or after
    // the time-out.
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout);
    // Everything read so far.
    const std::string& output() const { return _output; }
    // True once it has ended (without waiting).
    bool poll();
    // SIGKILL unless it has ended; true when it was killed.
    bool kill();
    // SIGTERM, then its status as wait reports it.
    int terminate(rusage* usage = nullptr);
    // Its status as wait reports it, once it has ended (reading its output
    // meanwhile, so that it never blocks on a full pipe; what it wrote is
    // read in full).
    int wait(rusage* usage = nullptr);

    // Whether a status as wait reports it is an exit with that code, or
    // with any code but 0 (a failure it reported, not a signal).
    static bool exitedWith(int status, int code);
    static bool exitedWithFailure(int status);
    // A status in words: "exited with code 1", "killed by signal 1 (SIGHUP)".
    static std::string describeStatus(int status);
    // How it ended (or that it still runs, or never started), then the last
    // `lines` lines of its output: for a failed check. A process still
    // running is given a second to end first.
    std::string report(size_t lines = 30);

private:
    bool readSome(int timeoutMs);

    pid_t _pid = -1;
    int _out = -1;
    int _status = 0;
    bool _ended = false;
    std::string _output;
    size_t _scanned = 0;
};

// A command line run by the shell to its end, its output kept: how it ended
// and the last lines of its output, for a failed check.
struct CommandRun {
    int status = -1;  // as wait reports it
    std::string report;
    bool exitedWith(int code) const { return ChildProcess::exitedWith(status, code); }
    bool exitedWithFailure() const { return ChildProcess::exitedWithFailure(status); }
};
CommandRun runCommand(const std::string& command);

}  // namespace ge::test
