/*
 * Moves value maps to and from disk as JSON, scrambling save files and keeping the last readable
 * version beside each one. A save encodes the new text, copies the old file if it still decodes,
 * and then replaces it. A load tries the file first and its copy second, and reports which one
 * answered. Both replacements go through one writer, shared by the whole program, that tests can
 * exchange.
 */
#include "model/LocalDataPort.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Data.h"
#include "base/Log.h"
#include "base/ResourcePacker.h"
#include "common/JsonConverter.h"
#include "model/SaveFileWriter.h"
#include "files/FileUtils.h"

using ge::Data;
using ge::ValueMap;

namespace {

SaveFileWriter* s_writer = nullptr;

SaveFileWriter* writer() {
    // Made on first use and used while no other writer is set.
    static SaveFileWriter standard;
    return s_writer ? s_writer : &standard;
}

Data readWholeFile(const std::string& path) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    return files ? files->getDataFromFile(path) : Data();
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Unscrambles a save file's bytes and reads the text up to its first zero
// byte; false when that is not a JSON object.
bool decodeSaveFile(const Data& data, uint32_t key, ValueMap& out) {
    out.clear();
    if (data.isNull()) return false;
    const size_t size = static_cast<size_t>(data.getSize());
    // The extra zero byte ends the text, so strlen stays inside the buffer when the file has no
    // zero of its own.
    std::vector<char> text(size + 1, '\0');
    std::memcpy(text.data(), data.getBytes(), size);
    // Decoding changes the vector, not data, so keepPreviousCopy can still write the original
    // scrambled bytes.
    ge::ResourcePacker::getInstance()->decode(text.data(), size, key);
    return JsonConverter::getInstance()->parseValueMap(text.data(), std::strlen(text.data()), out);
}

// Copies the save file to its kept-copy place, but only when it is readable:
// a damaged file must never replace a good copy.
void keepPreviousCopy(const std::string& fullPath, uint32_t key) {
    const Data previous = readWholeFile(fullPath);
    ValueMap ignored;
    if (!decodeSaveFile(previous, key, ignored)) return;
    // The result is not looked at: failing to keep a copy does not stop the save.
    writer()->replaceFile(LocalDataPort::keptCopyPath(fullPath), previous.getBytes(),
                          static_cast<size_t>(previous.getSize()));
}

}  // namespace

LocalDataPort* LocalDataPort::getInstance() {
    static LocalDataPort* instance = new LocalDataPort();
    return instance;
}

LocalDataPort::~LocalDataPort() = default;

void LocalDataPort::setFileWriter(SaveFileWriter* fileWriter) { s_writer = fileWriter; }

std::string LocalDataPort::keptCopyPath(const std::string& fullPath) { return fullPath + ".bak"; }

ValueMap LocalDataPort::readJsonFile(const std::string& filename) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string text = files ? files->getStringFromFile(filename) : std::string();
    if (text.empty()) return ValueMap();
    return JsonConverter::getInstance()->jsonToValueMap(text);
}

bool LocalDataPort::writeScrambledFile(const ValueMap& map, const std::string& fullPath, uint32_t key) {
    char* text = JsonConverter::getInstance()->valueMapToJson(map);
    // Tested before any file is touched.
    if (!text) {
        ge::log("LocalDataPort: cannot make the text of %s; the previous file is kept", fullPath.c_str());
        return false;
    }
    // Measured before encoding, because scrambled bytes may contain a zero that would cut the
    // length short.
    const size_t length = std::strlen(text);
    ge::ResourcePacker::getInstance()->encode(text, length, key);

    // Must come before the replacement, while the old bytes are still on disk. After saves A, B
    // and C, the file holds C and the copy holds B.
    keepPreviousCopy(fullPath, key);
    const bool saved = writer()->replaceFile(fullPath, text, length);
    // Also reached when the replacement fails, so the text is released either way.
    std::free(text);
    return saved;
}

ValueMap LocalDataPort::readScrambledFile(const std::string& fullPath, uint32_t key, ReadResult* result) {
    SaveFileWriter::removeLeftovers(fullPath);
    SaveFileWriter::removeLeftovers(keptCopyPath(fullPath));
    ReadResult found = ReadResult::READ;
    ValueMap map;
    const Data data = readWholeFile(fullPath);
    // No data from a file that exists is damage, not absence, and goes on to the kept copy. When
    // the file itself is absent, the copy is not consulted.
    if (data.isNull() && !exists(fullPath)) {
        found = ReadResult::MISSING;
    } else if (!decodeSaveFile(data, key, map)) {
        const std::string kept = keptCopyPath(fullPath);
        if (decodeSaveFile(readWholeFile(kept), key, map)) {
            ge::log("LocalDataPort: %s cannot be read; using the copy kept in %s", fullPath.c_str(), kept.c_str());
            // The damaged file is not repaired here. The next save cannot decode it and so leaves
            // the good copy in place.
            found = ReadResult::RECOVERED;
        } else {
            ge::log("LocalDataPort: %s cannot be read and has no readable copy", fullPath.c_str());
            found = ReadResult::DAMAGED;
        }
    }
    if (result) *result = found;
    return map;
}

int LocalDataPort::removeFile(const std::string& fullPath) {
    const int removed = std::remove(fullPath.c_str());
    // Its result is ignored, since there may be no copy.
    std::remove(keptCopyPath(fullPath).c_str());
    return removed;
}

bool LocalDataPort::moveAside(const std::string& fullPath) {
    const std::string aside = fullPath + ".damaged";
    // On POSIX systems, rename replaces a file set aside earlier, so only the latest damaged one
    // remains. The kept copy is not moved.
    if (std::rename(fullPath.c_str(), aside.c_str()) != 0) {
        ge::log("LocalDataPort: cannot move %s aside: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    ge::log("LocalDataPort: the damaged %s was moved to %s", fullPath.c_str(), aside.c_str());
    return true;
}
