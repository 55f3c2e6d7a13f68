#pragma once
// Replaces a save file whole: the bytes go to a new temporary file in the same
// folder, which is flushed to disk and then renamed over the file. A reader
// (or the next start after a crash) sees the old file or the new one, never a
// part of either. When any step fails the temporary file is removed, the old
// file stays as it was and the failure is logged; a temporary file left by a
// save that never finished is removed by removeLeftovers.
//
// The steps are virtual so that a test can make any of them fail, the way a
// crash or a full disk would.
#include <cstddef>
#include <string>

class SaveFileWriter {
public:
    virtual ~SaveFileWriter() = default;

    // True when the file now holds exactly `bytes`.
    bool replaceFile(const std::string& path, const void* bytes, size_t size);

    // Removes the temporary files that saves of `path` left behind when they
    // were cut off between writing and renaming (a crash, a kill):
    // ".<name>.XXXXXX" beside it, XXXXXX being six letters or digits. Each
    // removal is logged.
    static void removeLeftovers(const std::string& path);

protected:
    // Writes the whole buffer to the open temporary file.
    virtual bool writeBytes(int fd, const void* bytes, size_t size);
    // Flushes the temporary file to disk.
    virtual bool flushToDisk(int fd);
    // Renames the finished temporary file over the target.
    virtual bool renameOver(const std::string& from, const std::string& to);
};
