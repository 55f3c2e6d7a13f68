// Directories and files: creating, removing, renaming, sizes.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "base/Log.h"
#include "files/FileUtils.h"

namespace ge {

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Called by nftw for each entry. std::remove handles both files and empty directories; a non-zero
// return stops the walk, so what was not yet visited stays on disk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    int result = std::remove(path);
    if (result != 0) ge::log("Fail to remove: %s ", path);
    return result;
}

}  // namespace

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const { return isDirectory(dirPath); }

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (isDirectoryExist(path)) return true;

    // Pieces end with their "/": /a/b/c gives /, a/, b/ and c. A backslash is
    // an ordinary character of a file name here.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        pieces.push_back(path.substr(start, slash - start + 1));
        start = slash + 1;
    }
    if (start < path.size()) pieces.push_back(path.substr(start));

    std::string prefix;
    for (const auto& piece : pieces) {
        // Grows one level at a time, since mkdir makes only the last component: for "/a/b" it is
        // "/", then "/a/", then "/a/b".
        prefix += piece;
        DIR* dir = ::opendir(prefix.c_str());
        if (dir) {
            ::closedir(dir);
            continue;
        }
        // Reached when the directory is missing or cannot be opened. EEXIST can therefore mean a
        // directory without read permission, or one that another process made in the meantime;
        // both are accepted. The umask reduces the 0777.
        if (::mkdir(prefix.c_str(), 0777) != 0) {
            // An existing entry only serves when it is a directory.
            if (errno != EEXIST || !isDirectory(prefix)) return false;
        }
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& path) {
    if (path.empty() || path.back() != '/') return false;
    // FTW_DEPTH visits a directory after its contents, as only an empty one can be removed.
    // FTW_PHYS does not follow symbolic links, so a link is deleted while its target is kept. The
    // walk holds at most 64 directories open.
    return ::nftw(path.c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath) { return std::remove(filepath.c_str()) == 0; }

// On the same file system this is one step, and an existing file under the new name is replaced.
bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    return std::rename((path + oldname).c_str(), (path + name).c_str()) == 0;
}

// An empty file also gives 0, so that result alone does not show that a relative name was missing.
long FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = searchFullPathForFilename(filepath);
        if (fullPath.empty()) return 0;
    }
    struct stat st;
    if (::stat(fullPath.c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

}  // namespace ge
