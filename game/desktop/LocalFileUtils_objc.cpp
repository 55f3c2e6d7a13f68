/*
 * Wraps stat and mkdir for single directories.
 */
#include "desktop/LocalFileUtils_objc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/Log.h"

bool LocalFileUtils_objc::isExistDirectory(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LocalFileUtils_objc::createDirectory(const std::string& path) {
    // mkdir also fails when the path already exists.
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    ge::log("#LocalFileUtils#: Create directory error: %s (%s)", std::strerror(errno), path.c_str());
    return false;
}
