// Whole-file reads and zip members. Only regular files are read: a directory,
// a device or a pipe is refused before any byte is read (a pipe would block),
// and the size comes from the open file itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "files/FileUtils.h"

namespace ge {

namespace {

// Opens `path` with the fopen `mode` when it names a regular file; null for
// anything else. `size` gets the file's size.
FILE* openRegularFile(const char* path, const char* mode, size_t* size) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ge::log("FileUtils: %s is not a regular file", path);
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, mode);  // a write mode fails here: fd is read-only
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    *size = static_cast<size_t>(st.st_size);
    return file;
}

// minizip's file opener, narrowed to reading regular files.
voidpf ZCALLBACK openZipArchive(voidpf, const void* filename, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    size_t size = 0;
    return openRegularFile(static_cast<const char*>(filename), "rb", &size);
}

// Reads the open member whole. The buffer grows with the data actually
// inflated, never past the size the archive declares, so a lying header
// cannot make us allocate or hand out more than is really there. A member
// shorter than declared is damaged; the CRC is checked on closing.
unsigned char* readCurrentMember(unzFile zip, const unz_file_info64& info, size_t* length) {
    const uint64_t declared = info.uncompressed_size;
    size_t capacity = static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(declared, 1), 64 * 1024));
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) return nullptr;

    uint64_t total = 0;
    while (total < declared) {
        if (total == capacity) {
            size_t grown = static_cast<size_t>(std::min<uint64_t>(declared, uint64_t(capacity) * 2));
            auto* bigger = static_cast<unsigned char*>(std::realloc(buffer, grown));
            if (!bigger) break;
            buffer = bigger;
            capacity = grown;
        }
        unsigned chunk = static_cast<unsigned>(std::min<size_t>(capacity - total, 1u << 30));
        int read = unzReadCurrentFile(zip, buffer + total, chunk);
        if (read <= 0) break;
        total += static_cast<uint64_t>(read);
    }
    if (total != declared) {
        std::free(buffer);
        return nullptr;
    }
    *length = static_cast<size_t>(total);
    return buffer;
}

}  // namespace

Data FileUtils::getData(const std::string& filename, bool forString) {
    if (filename.empty()) return Data::Null;

    const std::string fullPath = fullPathForFilename(filename);
    size_t fileSize = 0;
    FILE* file = openRegularFile(fullPath.c_str(), forString ? "rt" : "rb", &fileSize);
    if (!file) return Data();

    // Text gets one more byte for its terminating 0.
    unsigned char* buffer = nullptr;
    size_t read = 0;
    if (fileSize > 0) {
        buffer = static_cast<unsigned char*>(std::malloc(fileSize + (forString ? 1 : 0)));
        if (buffer) read = std::fread(buffer, 1, fileSize, file);
        if (buffer && forString) buffer[read] = 0;
    }
    std::fclose(file);

    Data data;
    if (read > 0) {
        data.fastSet(buffer, static_cast<ssize_t>(read));
    } else {
        std::free(buffer);
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    Data data = getData(filename, true);
    if (data.isNull()) return "";
    const char* text = reinterpret_cast<const char*>(data.getBytes());
    return std::string(text, strnlen(text, static_cast<size_t>(data.getSize())));
}

Data FileUtils::getDataFromFile(const std::string& filename) { return getData(filename, false); }

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size) {
    if (size) *size = 0;
    if (!mode) return nullptr;

    const std::string fullPath = fullPathForFilename(filename);
    size_t fileSize = 0;
    FILE* file = openRegularFile(fullPath.c_str(), mode, &fileSize);
    if (!file) return nullptr;

    auto* buffer = static_cast<unsigned char*>(std::malloc(std::max<size_t>(fileSize, 1)));
    size_t read = buffer ? std::fread(buffer, 1, fileSize, file) : 0;
    std::fclose(file);
    if (buffer && size) *size = static_cast<ssize_t>(read);
    return buffer;
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) {
    if (size) *size = 0;
    if (zipFilePath.empty()) return nullptr;

    zlib_filefunc64_def files;
    fill_fopen64_filefunc(&files);
    files.zopen64_file = openZipArchive;
    unzFile zip = unzOpen2_64(zipFilePath.c_str(), &files);
    if (!zip) return nullptr;

    unsigned char* buffer = nullptr;
    char memberName[260];
    unz_file_info64 info;
    if (unzLocateFile(zip, filename.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo64(zip, &info, memberName, sizeof memberName, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        size_t length = 0;
        buffer = readCurrentMember(zip, info, &length);
        // Having read the whole member, closing compares its CRC.
        if (unzCloseCurrentFile(zip) != UNZ_OK && buffer) {
            std::free(buffer);
            buffer = nullptr;
        }
        if (buffer) {
            if (size) *size = static_cast<ssize_t>(length);
        } else {
            ge::log("FileUtils: member %s of %s is damaged", filename.c_str(), zipFilePath.c_str());
        }
    }
    unzClose(zip);
    return buffer;
}

}  // namespace ge
