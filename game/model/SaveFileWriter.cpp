/*
 * Carries a save through a chain of steps, create, write, flush, close and rename, each done only
 * if those before it succeeded, except that close always runs. The first failure is remembered by
 * name and error code and leads to one shared cleanup. Saving and removing leftovers build on the
 * same prefix and suffix length, so the names one creates are the names the other finds.
 */
#include "model/SaveFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Log.h"

namespace {

// The slash is kept so that a name can be appended directly: "a/b.dat" gives "a/", a bare "b.dat"
// gives "./".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the temporary files of saves of `path` begin with; six random letters
// or digits follow.
std::string temporaryPrefix(const std::string& path) { return "." + nameOf(path) + "."; }
// mkostemp needs six X at the end of its pattern, and isTemporaryOf checks for the same length.
constexpr size_t kTemporarySuffix = 6;

bool isTemporaryOf(const std::string& entry, const std::string& prefix) {
    // For "save.dat" the prefix ".save.dat." has 10 characters, so only names of 16 pass and
    // ".save.dat.tmp" is left alone.
    if (entry.size() != prefix.size() + kTemporarySuffix || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
    }
    return true;
}

// Makes the rename itself durable; a failure here loses nothing.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool SaveFileWriter::replaceFile(const std::string& path, const void* bytes, size_t size) {
    const std::string pattern = folderOf(path) + temporaryPrefix(path) + std::string(kTemporarySuffix, 'X');
    // mkostemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // copy; rename and unlink use that name later.
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');

    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        ge::log("SaveFile: cannot save %s: %s; the previous file is kept", path.c_str(), std::strerror(errno));
        return false;
    }
    // The new file keeps the old one's permissions.
    struct stat old;
    // mkostemp creates the file readable and writable by its owner only. On a first save stat
    // fails and that mode stays.
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

    const char* step = nullptr;
    int error = 0;
    if (!writeBytes(fd, bytes, size)) {
        step = "write";
    } else if (!flushToDisk(fd)) {
        step = "flush";
    }
    // Taken before close, which may overwrite errno.
    if (step) error = errno;
    // The descriptor is closed on failure too, but an error here counts only if no earlier step
    // failed.
    if (::close(fd) != 0 && !step) {
        step = "close";
        error = errno;
    }
    // Renaming comes after the flush, so the target name is never given to data that has not been
    // flushed.
    if (!step && !renameOver(temporary.data(), path)) {
        step = "rename";
        error = errno;
    }
    if (step) {
        ::unlink(temporary.data());
        ge::log("SaveFile: cannot save %s (%s failed: %s); the previous file is kept", path.c_str(), step,
                std::strerror(error));
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

// Must not run during a save of the same path, because it would delete the temporary file in use.
void SaveFileWriter::removeLeftovers(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string prefix = temporaryPrefix(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryOf(name, prefix)) continue;
        const std::string leftover = folder + name;
        if (::unlink(leftover.c_str()) == 0) {
            ge::log("SaveFile: removed %s, left by a save of %s that never finished", leftover.c_str(), path.c_str());
        }
    }
    ::closedir(dir);
}

// write may take only part of the buffer, so the loop continues from where it stopped: 4096 of
// 10000 bytes leave 5904. A call interrupted by a signal is repeated, and size 0 succeeds at once.
bool SaveFileWriter::writeBytes(int fd, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// An override of this or another step that returns false should leave errno set, since replaceFile
// logs it as the cause.
bool SaveFileWriter::flushToDisk(int fd) { return ::fsync(fd) == 0; }

bool SaveFileWriter::renameOver(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}
