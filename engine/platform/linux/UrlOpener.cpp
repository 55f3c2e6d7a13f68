#include "platform/linux/UrlOpener.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Log.h"

namespace ge {

namespace {

const char* const kDefaultProgram = "xdg-open";

std::string& openerProgram() {
    static std::string program = kDefaultProgram;
    return program;
}

// The length of the accepted scheme with its separator, or 0.
size_t schemeLength(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        const size_t n = std::strlen(scheme);
        if (url.size() > n && ::strncasecmp(url.c_str(), scheme, n) == 0) return n;
    }
    return 0;
}

}  // namespace

// The child forks the program and exits at once, so the program is never our
// child. A failed exec reports its errno through a close-on-exec pipe; a
// successful one closes the pipe empty.
int startDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return EINVAL;
    // Built before fork: the children may only make async-signal-safe calls.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execvp(args[0], args.data());
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        return error;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

bool isOpenableUrl(const std::string& url) {
    if (schemeLength(url) == 0) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool openUrlWithDesktop(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log("Application::openURL: refused \"%s\": only http, https and mailto addresses open", url.c_str());
        return false;
    }
    const std::string program = openerProgram();
    const int error = startDetached({program, url});
    if (error != 0) {
        log("Application::openURL: cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

void setUrlOpenerProgram(const std::string& program) {
    openerProgram() = program.empty() ? kDefaultProgram : program;
}

}  // namespace ge
