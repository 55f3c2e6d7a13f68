// Reading whole files and zip members through the file service; anything but
// a regular file, and damaged zip members, are refused cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>

#include "SharedFileUtils.h"

namespace ge {
namespace {

using test::SharedFileUtilsTest;
using test::TempFolder;

// Feeds the file service real files, pipes, devices and archives and checks what its reading calls
// hand back. Contents come in three forms: a string, a Data object, or a malloc'ed buffer with its
// size in an out parameter. Tests set that size to -1 first, so a 0 after a failure proves that
// the call wrote it. Archives are built on the spot by makeZip, which can also store false header
// values for the damaged cases.
std::string dataText(const Data& data) {
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

// A malloc'ed buffer handed out by the file service, with its size.
struct Buffer {
    // The service allocates with malloc, so the buffer must go back through free and not delete.
    std::unique_ptr<unsigned char, decltype(&std::free)> bytes{nullptr, &std::free};
    ssize_t size = -1;
    // Valid only after a successful read: a size still at -1 would turn into a huge length.
    std::string text() const { return std::string(reinterpret_cast<const char*>(bytes.get()), size_t(size)); }
};

using FileReadTest = SharedFileUtilsTest;

TEST_F(FileReadTest, WholeFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string asString;
    };
    const Case cases[] = {
        {"text", "hello\nworld\n", "hello\nworld\n"},
        {"the string stops at a 0 byte, the data does not", std::string("ab\0cd", 5), "ab"},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bundle.write("sub/file.bin", c.bytes);
        // Every round rewrites the same path, so answers remembered from the previous round are
        // dropped first.
        files->purgeCachedEntries();

        EXPECT_EQ(files->getStringFromFile("sub/file.bin"), c.asString);
        Data data = files->getDataFromFile("sub/file.bin");
        EXPECT_EQ(dataText(data), c.bytes);
        // An empty file gives null Data, just like a missing one. Only getFileData tells them
        // apart: it returns a buffer of size 0 for the empty file and null for the missing one.
        EXPECT_EQ(data.isNull(), c.bytes.empty());

        Buffer buffer;
        buffer.bytes.reset(files->getFileData("sub/file.bin", "rb", &buffer.size));
        ASSERT_NE(buffer.bytes, nullptr);
        EXPECT_EQ(buffer.text(), c.bytes);
    }
}

TEST_F(FileReadTest, MissingFilesAndEmptyNames) {
    // An empty name, a relative one that goes through the search paths, and an absolute one.
    for (const char* name : {"", "missing.txt", "/nonexistent/missing.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(files->getDataFromFile(name).isNull());
        EXPECT_EQ(files->getStringFromFile(name), "");
        ssize_t size = -1;
        EXPECT_EQ(files->getFileData(name, "rb", &size), nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST_F(FileReadTest, WriteModeNeverTruncates) {
    std::string path = bundle.write("keep.txt", "precious");
    ssize_t size = -1;
    // Opening with "wb" would empty the file at once, so the mode has to be refused before any
    // open.
    EXPECT_EQ(files->getFileData(path, "wb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(bundle.read("keep.txt"), "precious");
}

// Directories, pipes and devices are not files: no byte is read, nothing
// blocks, nothing is allocated from a made-up size.
TEST_F(FileReadTest, OnlyRegularFilesAreRead) {
    ASSERT_EQ(::mkdir((bundle / "folder").c_str(), 0700), 0);
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a reader
    // that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo((bundle / "pipe").c_str(), 0600), 0);
    for (const std::string& path : {bundle / "folder", bundle / "pipe", std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(files->getDataFromFile(path).isNull());
        EXPECT_EQ(files->getStringFromFile(path), "");
        ssize_t size = -1;
        EXPECT_EQ(files->getFileData(path, "rb", &size), nullptr);
        EXPECT_EQ(size, 0);
        // Set back to -1 because the call above has already left a 0 here.
        size = -1;
        EXPECT_EQ(files->getFileDataFromZip(path, "a.txt", &size), nullptr);
        EXPECT_EQ(size, 0);
    }
}

// The tests fill this in by position, as in {"m", payload, 0, true, size, crc}, so the order of
// the fields matters. A method of 0 stores the bytes uncompressed.
struct ZipMember {
    std::string name;
    std::string bytes;
    int method = Z_DEFLATED;
    // Raw members are stored as given, with these header values.
    bool raw = false;
    uLong declaredSize = 0;
    uLong declaredCrc = 0;
};

void makeZip(const std::string& path, const std::vector<ZipMember>& members) {
    // Starts a new archive in place of one already at the path, which lets a loop reuse a single
    // name. A failed ASSERT leaves only this function, not the test that called it.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& m : members) {
        zip_fileinfo info{};
        int level = m.method == Z_DEFLATED ? Z_DEFAULT_COMPRESSION : 0;
        ASSERT_EQ(zipOpenNewFileInZip2(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, m.method, level,
                                       m.raw ? 1 : 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, m.bytes.data(), unsigned(m.bytes.size())), ZIP_OK);
        // A raw member takes its uncompressed size and CRC from the caller, which is how a header
        // can contradict its data. For the others the library works out both.
        ASSERT_EQ(m.raw ? zipCloseFileInZipRaw(zip, m.declaredSize, m.declaredCrc) : zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

uLong crcOf(const std::string& bytes) {
    // The inner call with Z_NULL gives the starting value that zlib wants for a new checksum.
    return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
}

TEST_F(FileReadTest, ZipMembers) {
    // The length is given because the bytes begin with a 0, which would otherwise end the string
    // at once.
    const std::string binary("\0\x01\x02\0", 4);
    std::string text(5000, 'z');  // compresses well
    makeZip(bundle / "pack.zip",
            {{"a.txt", "hello zip"}, {"dir/b.bin", binary, 0}, {"empty", ""}, {"long.txt", text}});
    bundle.write("plain.txt", "not a zip");

    struct Case {
        const char* what;
        std::string zipPath;
        std::string member;
        bool found;
        std::string bytes;
    };
    const Case cases[] = {
        {"deflated", bundle / "pack.zip", "a.txt", true, "hello zip"},
        {"stored, in a folder", bundle / "pack.zip", "dir/b.bin", true, binary},
        {"empty member", bundle / "pack.zip", "empty", true, ""},
        {"larger than one read", bundle / "pack.zip", "long.txt", true, text},
        {"names are case-sensitive", bundle / "pack.zip", "A.txt", false, ""},
        {"missing member", bundle / "pack.zip", "nope", false, ""},
        {"not a zip", bundle / "plain.txt", "a.txt", false, ""},
        {"missing archive", bundle / "none.zip", "a.txt", false, ""},
        {"the archive is not searched for", "pack.zip", "a.txt", false, ""},
        {"empty archive path", "", "a.txt", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer buffer;
        buffer.bytes.reset(files->getFileDataFromZip(c.zipPath, c.member, &buffer.size));
        // The pointer decides whether a member was found, not the size: the empty member has size
        // 0 and yet a buffer.
        EXPECT_EQ(buffer.bytes != nullptr, c.found);
        if (c.found) {
            EXPECT_EQ(buffer.text(), c.bytes);
        } else {
            EXPECT_EQ(buffer.size, 0);
        }
    }
}

TEST_F(FileReadTest, DamagedZipMembersAreRefused) {
    const std::string payload = "payload bytes";
    // The true CRC goes into the two cases with a false size, so that only the size can be the
    // reason for refusing them. The payload has 13 bytes, and the second case claims 113. Flipping
    // one bit in the first case makes certain that its CRC is wrong.
    const uLong crc = crcOf(payload);
    struct Case {
        const char* what;
        ZipMember member;
    };
    const Case cases[] = {
        {"wrong CRC", {"m", payload, 0, true, payload.size(), crc ^ 1}},
        {"declares more than it holds", {"m", payload, 0, true, payload.size() + 100, crc}},
        {"declares an enormous size", {"m", payload, 0, true, 0xFFFFFF00ul, crc}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeZip(bundle / "bad.zip", {c.member});
        ssize_t size = -1;
        EXPECT_EQ(files->getFileDataFromZip(bundle / "bad.zip", "m", &size), nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST_F(FileReadTest, CorruptedCompressedDataIsRefused) {
    std::string text;
    // Enough varied text that the compressed data runs well past the byte damaged below.
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    makeZip(bundle / "pack.zip", {{"t.txt", text}});

    // The member's data starts after the 30-byte local header and its name.
    std::string archive = bundle.read("pack.zip");
    // The name "t.txt" has 5 bytes and no extra field was written, so the data starts at 35 and
    // this is byte 55, 20 bytes into the compressed stream. XOR with a value other than 0 always
    // changes the byte.
    archive[30 + 5 + 20] ^= 0x5A;
    bundle.write("pack.zip", archive);

    ssize_t size = -1;
    EXPECT_EQ(files->getFileDataFromZip(bundle / "pack.zip", "t.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
}

}  // namespace
}  // namespace ge
