/*
 * Both public overloads end in writeAtomically, where the sign of the mode chooses between copying
 * the old file's permissions and setting the given ones. The order there carries the guarantee:
 * permissions, bytes, flush and close all come before the rename, so the target's name never
 * points at a file that is not yet complete on disk. The folder is synced last, once the new file
 * is already in place.
 */
#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Log.h"

namespace ge {

namespace {

// A single write may take fewer bytes than asked, so the loop advances by what was taken; a call
// interrupted by a signal is simply repeated.
bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a failure here loses nothing.
void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// mode < 0: the old file's permissions.
bool writeAtomically(const std::string& path, const void* bytes, size_t size, int mode) {
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    // For "/a/b.txt" this gives "/a/.b.txt.XXXXXX", whose X's mkostemp replaces. Staying in the
    // target's folder keeps both on one file system, which rename requires.
    std::string pattern = directory + "." + name + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        ge::log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }

    struct stat old;
    if (mode >= 0) {
        ::fchmod(fd, static_cast<mode_t>(mode));
    } else {
        ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    }

    bool written = writeAll(fd, static_cast<const char*>(bytes), size) && ::fsync(fd) == 0;
    // Saved here because close and unlink may overwrite errno before the log line uses it.
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.data(), path.c_str()) == 0) {
        syncDirectory(directory);
        return true;
    }
    if (written) error = errno;
    ::unlink(temporary.data());
    ge::log("FileUtils: cannot write %s: %s; the old file is kept", path.c_str(), std::strerror(error));
    return false;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size) {
    return writeAtomically(path, bytes, size, -1);
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, unsigned int mode) {
    // The mask keeps the value at zero or above, so it cannot be taken for the -1 that means "copy
    // the old permissions".
    return writeAtomically(path, bytes, size, static_cast<int>(mode & 07777));
}

}  // namespace ge
