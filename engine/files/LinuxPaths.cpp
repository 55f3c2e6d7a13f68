/*
 * Works out the two folders the game depends on: where its resources are and where it may write.
 * Resources come from the environment variable if it is set, otherwise from a place derived from
 * the executable's own location. User data goes under the XDG data home or the home directory, and
 * that folder is created when asked for. The folder results end with "/", so callers can append
 * names directly.
 */
#include "files/LinuxPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"

namespace ge {

namespace {

// Part of both the user data path and the installed resource path; after a change, existing user
// data would no longer be found.
const char* const kGameFolder = "quorvel-varn";

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string workingDirectory() {
    std::vector<char> buffer(4096);
    // ERANGE means the buffer is too small, so it is doubled and tried again; any other failure,
    // such as a deleted working directory, falls back to the root.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// A relative HOME is ignored, since the result would then depend on the working directory; the
// password database is asked next, and /tmp is the last resort.
std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

// Creates every missing directory of `path` with `mode`.
bool makeDirectories(const std::string& path, mode_t mode) {
    // Starts after the leading slash and creates what stands before each later one: "/a/b/" makes
    // "/a" and "/a/b". The path must therefore end with "/" for its last directory to be made.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    // stat succeeded and left no useful errno, so one is set for the caller's log line.
    if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
}

}  // namespace

std::string executableDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return workingDirectory();
        // readlink cuts a long path without an error and adds no terminating 0. A completely
        // filled buffer may thus be a cut path, so only a shorter result is accepted.
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            return path.substr(0, path.rfind('/') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string absoluteDirectory(const std::string& path) {
    std::string result = (!path.empty() && path[0] == '/') ? path : workingDirectory() + "/" + path;
    if (result.back() != '/') result += '/';
    return result;
}

std::string defaultResourceDirectory() {
    const char* fromEnvironment = std::getenv("GE_RESOURCE_DIR");
    if (fromEnvironment && fromEnvironment[0]) return absoluteDirectory(fromEnvironment);
    return resourceDirectoryOf(executableDirectory());
}

// A resources folder beside the executable wins. Otherwise, an executable in
// "/usr/lib/games/NAME/" leaves the prefix "/usr" and gives "/usr/share/games/NAME/resources/".
// When neither applies, the folder beside is returned even though it does not exist.
std::string resourceDirectoryOf(const std::string& executableDir) {
    const std::string beside = executableDir + "resources/";
    const std::string installedIn = std::string("/lib/games/") + kGameFolder + "/";
    const size_t size = executableDir.size();
    if (isFolder(beside) || size < installedIn.size() ||
        executableDir.compare(size - installedIn.size(), installedIn.size(), installedIn) != 0)
        return beside;
    const std::string prefix = executableDir.substr(0, size - installedIn.size());
    return prefix + "/share/games/" + kGameFolder + "/resources/";
}

std::string userDataDirectory() {
    // XDG: a relative data home is invalid and ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base = (dataHome && dataHome[0] == '/') ? std::string(dataHome) : homeDirectory() + "/.local/share";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string directory = base + "/" + kGameFolder + "/";
    // Mode 0700 keeps newly made directories private to the user; existing ones keep their
    // permissions. On failure the path is still returned, and the log line tells the reason.
    if (!makeDirectories(directory, 0700)) {
        ge::log("FileUtils: cannot create the writable directory %s: %s", directory.c_str(), std::strerror(errno));
    }
    return directory;
}

}  // namespace ge
