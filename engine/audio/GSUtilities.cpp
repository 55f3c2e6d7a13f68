/*
 * Looks for a relative sound path in the resource folder and falls back to the input when no
 * regular file is there, so callers always get a path but not a promise that it exists.
 */
#include "audio/GSUtilities.h"

#include <sys/stat.h>

#include "files/FileUtilsApple.h"
#include "files/LinuxPaths.h"

namespace ge {

namespace {

std::string bundleDirectory() {
    if (auto* files = dynamic_cast<FileUtilsApple*>(FileUtils::getInstance())) return files->getResourceDirectory();
    return defaultResourceDirectory();
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string GSUtilities::fullPathFromRelativePath(const std::string& relPath) {
    if (!relPath.empty() && relPath[0] == '/') return relPath;
    // "sfx/hit.wav" splits into "sfx/" and "hit.wav"; the slash stays with the directory.
    std::string::size_type slash = relPath.rfind('/');
    std::string directory = slash == std::string::npos ? "" : relPath.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    // An empty path or one ending in a slash names no file.
    if (file.empty()) return relPath;
    // No separator is added, so the bundle directory has to end in one.
    std::string candidate = bundleDirectory() + directory + file;
    return isRegularFile(candidate) ? candidate : relPath;
}

}  // namespace ge
