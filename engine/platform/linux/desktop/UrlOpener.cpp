#include "platform/linux/desktop/UrlOpener.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Log.h"
#include "platform/linux/app/RealtimeCpuLimit.h"

namespace ge {

namespace {

// The length of the accepted scheme with its separator, or 0.
size_t schemeLength(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        const size_t n = std::strlen(scheme);
        if (url.size() > n && ::strncasecmp(url.c_str(), scheme, n) == 0) return n;
    }
    return 0;
}

// The application the desktop has for the address, as GIO's launch of its
// default handler finds it: the scheme's handler, else the content's; null
// (with the reason in `error`) when there is none.
GAppInfo* defaultApplicationFor(const std::string& url, GError** error) {
    GAppInfo* application = nullptr;
    char* scheme = g_uri_parse_scheme(url.c_str());
    if (scheme && *scheme) application = g_app_info_get_default_for_uri_scheme(scheme);
    g_free(scheme);
    if (application) return application;
    GFile* file = g_file_new_for_uri(url.c_str());
    application = g_file_query_default_handler(file, nullptr, error);
    g_object_unref(file);
    return application;
}

// Starts the desktop's application for the address. An application of a
// desktop file that GIO starts as a child of this process sets the real-time
// CPU limit the game started with in that child, before it runs. Where
// there is none, GIO's own launch tells why (in a sandbox it asks the
// desktop's portal, whose application is no child of the game).
bool launchDefaultApplication(const std::string& url, GError** error) {
    GAppInfo* application = defaultApplicationFor(url, error);
    if (!application) {
        g_clear_error(error);
        return g_app_info_launch_default_for_uri(url.c_str(), nullptr, error);
    }
    GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
    const ChildRealtimeCpuLimit limit;
    bool launched = false;
    if (G_IS_DESKTOP_APP_INFO(application)) {
        launched = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(application), &uris, nullptr, G_SPAWN_SEARCH_PATH, &ChildRealtimeCpuLimit::applyInChild,
            const_cast<ChildRealtimeCpuLimit*>(&limit), nullptr, nullptr, error);
    } else {
        launched = g_app_info_launch_uris(application, &uris, nullptr, error);
    }
    g_object_unref(application);
    return launched;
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

    // The program gets the limits the game started with, set in its own
    // process.
    const ChildRealtimeCpuLimit limit;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            limit.apply();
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

std::string missingUrlHandlerProblem(const std::string& url) {
    return ::strncasecmp(url.c_str(), "mailto:", 7) == 0 ? "no mail program is set up on this desktop"
                                                          : "no web browser is set up on this desktop";
}

bool openUrlWithDesktop(const std::string& url, std::string* problem) {
    if (problem) problem->clear();
    if (!isOpenableUrl(url)) {
        log("Application::openURL: refused \"%s\": only http, https and mailto addresses open", url.c_str());
        return false;
    }
    GError* error = nullptr;
    if (launchDefaultApplication(url, &error)) return true;
    const std::string said = error ? error->message : "no reason given";
    // GIO finds no handler of the scheme, then none of the address's content
    // either: both end in "not supported".
    const bool noHandler = !error || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) ||
                           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
    if (error) g_error_free(error);
    const std::string why = noHandler ? missingUrlHandlerProblem(url) : said;
    log("Application::openURL: cannot open %s: %s (%s)", url.c_str(), why.c_str(), said.c_str());
    if (problem) *problem = why;
    return false;
}

}  // namespace ge
