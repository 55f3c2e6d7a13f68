#pragma once
// The platform side of LocalFileUtils.
#include <string>

class LocalFileUtils_objc {
public:
    // True when the path exists and is a directory.
    static bool isExistDirectory(const std::string& path);
    // Creates one directory (not its missing parents); false, with a log line,
    // on failure.
    static bool createDirectory(const std::string& path);
};
