/*
 * Starts a program as a grandchild process and tells the caller whether it could be started. The
 * child in between exits at once, so the program is orphaned and the caller never has to reap it.
 * A pipe carries the errno of a failed exec back, so the answer is known before the call returns.
 */
#include "ios/ProcessLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Log.h"

namespace {

ssize_t readRetrying(int fd, void* buffer, size_t size) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

bool launchDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    // Everything the children need is made before fork: after it, only
    // async-signal-safe calls are allowed.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it (close-on-exec), which the parent reads as end of file.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ge::log("Launcher: cannot start %s: %s", argv[0].c_str(), std::strerror(errno));
        return false;
    }

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execvp(args[0], args.data());
            // Kept at once, since the write below can change errno.
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ge::log("Launcher: cannot start %s: %s", argv[0].c_str(), std::strerror(error));
        return false;
    }

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    // Blocks until the exec has succeeded or failed. The parent's own write end must be closed by
    // now, or end of file would never come.
    const ssize_t got = readRetrying(report[0], &execError, sizeof execError);
    ::close(report[0]);

    // The child exits with 1 when the second fork failed. Nothing was written then, so the pipe
    // alone would look like a success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ge::log("Launcher: cannot start %s: fork failed", argv[0].c_str());
        return false;
    }
    // A whole int is the errno of a failed exec; a successful one gives 0 bytes.
    if (got == static_cast<ssize_t>(sizeof execError)) {
        ge::log("Launcher: cannot start %s: %s", argv[0].c_str(), std::strerror(execError));
        return false;
    }
    return true;
}
