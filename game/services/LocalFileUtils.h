#pragma once
// Directory and file helpers for the game's own folders (the picture cache,
// screenshots). The game context owns the one instance.
#include <memory>
#include <string>

class LocalFileUtils {
public:
    class Impl;

    LocalFileUtils();
    ~LocalFileUtils();
    LocalFileUtils(const LocalFileUtils&) = delete;
    LocalFileUtils& operator=(const LocalFileUtils&) = delete;

    // Creates the directory when it is not there yet; its parent must exist.
    // False (logged) when it could not be created; the caller goes on.
    bool createDirectory(const std::string& path);
    // The standard library's remove (0 on success).
    int removeFile(const std::string& path);

private:
    std::unique_ptr<Impl> _impl;
};
