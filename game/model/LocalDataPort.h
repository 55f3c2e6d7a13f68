#pragma once
// The one service through which the game reads and writes its files: plain
// JSON resources, and save files (the JSON text of a value map, scrambled
// under the file's own key; see SaveFiles.h).
//
// Every save replaces the file atomically (SaveFileWriter). Before a readable
// save file is replaced, its bytes are kept beside it as "<file>.bak"; a save
// file that exists but cannot be read is answered from that kept copy.
#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Value.h"

class SaveFileWriter;

class LocalDataPort : public ge::Ref {
public:
    // What readScrambledFile found.
    enum class ReadResult {
        READ,       // the file was read (an empty object gives an empty map)
        MISSING,    // no file: nothing saved yet
        RECOVERED,  // the file is damaged; the map is the kept copy's
        DAMAGED,    // the file is damaged and there is no readable kept copy
    };

    // The one service, created on first use and never released.
    static LocalDataPort* getInstance();

    ~LocalDataPort() override;

    // A plain JSON text found through the file layer's search paths; an empty
    // map when it is missing, empty or not a JSON object.
    ge::ValueMap readJsonFile(const std::string& filename);

    // Writes the map as a save file, replacing the old one atomically after
    // keeping a copy of it. False (logged) when nothing was written; the file
    // then holds what it held before.
    bool writeScrambledFile(const ge::ValueMap& map, const std::string& fullPath, uint32_t key);

    // Reads a save file; an empty map when there is nothing usable (see
    // `result`, which may be null). Temporary files left beside it (and beside
    // its kept copy) by saves that never finished are removed first.
    ge::ValueMap readScrambledFile(const std::string& fullPath, uint32_t key, ReadResult* result = nullptr);

    // Deletes the save file and its kept copy; the standard library's result
    // for the file itself (0 on success).
    int removeFile(const std::string& fullPath);

    // Renames a damaged save file to "<file>.damaged" so that new data does
    // not overwrite it; false (logged) when that fails.
    bool moveAside(const std::string& fullPath);

    // Where the copy of a save file is kept.
    static std::string keptCopyPath(const std::string& fullPath);

    // The writer that saves go through; null puts the standard one back. Not
    // owned. For tests.
    static void setFileWriter(SaveFileWriter* writer);

private:
    LocalDataPort() = default;
};
