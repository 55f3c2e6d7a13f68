// The compressed texture container: files made by the writer tool read back
// through ZipUtils, plain and enciphered, and every header error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/ZipUtils.h"
#include "gez/GEZWriter.h"
#include "support/ChildProcess.h"

namespace ge {
namespace {

using Bytes = std::vector<unsigned char>;

// Two different keys of four 32-bit words. The writer takes a key as an argument, whereas the
// reader uses whichever one was last set through useKey(), so a test must set the matching key
// before it reads an enciphered container.
const GEZKey kKey{{0x2B7E1516, 0x28AED2A6, 0xABF71588, 0x09CF4F3C}};
const GEZKey kOtherKey{{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210}};

void useKey(const GEZKey& k) { ZipUtils::setEncryptionKey(k.words[0], k.words[1], k.words[2], k.words[3]); }

// The same size and seed give the same bytes on every run, so failures can be repeated. Random
// bytes hardly compress, which keeps a container about as large as its data; the tests that count
// words depend on that.
Bytes randomBytes(size_t size, unsigned seed) {
    Bytes data(size);
    std::mt19937 rng(seed);
    for (unsigned char& b : data) b = rng() & 0xFF;
    return data;
}

// Uses a check that does not stop the test, since the fatal kind needs a function returning void.
Bytes plainOf(const Bytes& data) {
    Bytes out;
    EXPECT_TRUE(GEZWriter::writePlain(data.data(), data.size(), out));
    return out;
}

Bytes encipheredOf(const Bytes& data, const GEZKey& key) {
    Bytes out;
    EXPECT_TRUE(GEZWriter::writeEnciphered(data.data(), data.size(), key, out));
    return out;
}

// What one read produced: the returned length, a copy of the output, and whether the output
// pointer came back null. Keeping null apart from empty bytes lets the tests require that a failed
// read hands back no buffer.
struct Read {
    ssize_t length;
    Bytes bytes;
    bool null;
};

// Runs one read and takes ownership of the result: the bytes are copied and the reader's buffer is
// released with std::free. A failed read is expected to come out as length -1, no bytes and null
// set.
Read readContainer(const Bytes& container) {
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);  // must be overwritten
    const ssize_t n = ZipUtils::inflateGEZBuffer(container.data(), static_cast<ssize_t>(container.size()), &out);
    Read r{n, {}, out == nullptr};
    if (out) {
        // A length of zero or less is clamped to an empty range; adding -1 would put the end
        // before the start.
        r.bytes.assign(out, out + (n > 0 ? n : 0));
        std::free(out);
    }
    return r;
}

// Assembles a little-endian word byte by byte, so neither host byte order nor alignment matters:
// 78 56 34 12 gives 0x12345678. Each byte is widened before it is shifted. There is no bounds
// check, so offset + 3 must lie inside b.
uint32_t wordAt(const Bytes& b, size_t offset) {
    return uint32_t{b[offset]} | uint32_t{b[offset + 1]} << 8 | uint32_t{b[offset + 2]} << 16 |
           uint32_t{b[offset + 3]} << 24;
}

// Published XXTEA vectors (key, plaintext, ciphertext as little-endian words).
TEST(GEZCipher, XXTEAMatchesPublishedVectors) {
    const struct {
        GEZKey key;
        uint32_t plain[2];
        uint32_t cipher[2];
    } vectors[] = {
        {{{0x00000000, 0x00000000, 0x00000000, 0x00000000}}, {0x00000000, 0x00000000}, {0x053704AB, 0x575D8C80}},
        {{{0x08040201, 0x80402010, 0xF8FCFEFF, 0x80C0E0F0}}, {0x00000000, 0x00000000}, {0xE28BE7D1, 0x8A7246C7}},
        {{{0xB979379E, 0xE973979B, 0x9E3779B9, 0x5651696B}}, {0xFFFFFFFF, 0xFFFFFFFF}, {0xA80EED67, 0xC53F97E8}},
        {{{0x08040201, 0x80402010, 0xF8FCFEFF, 0x80C0E0F0}}, {0xF8FCFEFF, 0x80C0E0F0}, {0xC007378C, 0xC4CC7F1C}},
    };
    for (const auto& v : vectors) {
        // Encryption works in place, so it runs on a copy; the length argument counts words, not
        // bytes.
        uint32_t block[2] = {v.plain[0], v.plain[1]};
        GEZWriter::xxteaEncrypt(block, 2, v.key);
        EXPECT_EQ(block[0], v.cipher[0]);
        EXPECT_EQ(block[1], v.cipher[1]);
    }
}

TEST(GEZContainer, PlainRoundTripAndHeaderLayout) {
    const Bytes data = randomBytes(5000, 1);
    const Bytes c = plainOf(data);
    ASSERT_TRUE(ZipUtils::isGEZBuffer(c.data(), static_cast<ssize_t>(c.size())));
    const Bytes header(c.begin(), c.begin() + 16);
    // Signature, two bytes of compression kind, two of version (2), four that are zero here, then
    // the uncompressed length. Numbers are big-endian: 0x1388 is 19 * 256 + 136 = 5000.
    const Bytes expected = {'G', 'E', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0x00, 0x00, 0x13, 0x88};
    EXPECT_EQ(header, expected);

    const Read r = readContainer(c);
    ASSERT_EQ(r.length, 5000);
    EXPECT_EQ(r.bytes, data);
}

TEST(GEZContainer, WriterRefusesWhatNoContainerCanHold) {
    // Starts with content so that the check below can tell that a refused write empties the
    // output.
    Bytes out = {1, 2, 3};
    const unsigned char byte = 0;
    EXPECT_FALSE(GEZWriter::writePlain(&byte, 0, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(GEZWriter::writeEnciphered(nullptr, 0, kKey, out));
}

class GEZEnciphered : public testing::Test {
protected:
    // The reader's key outlives a test, and some tests leave another one set, so it is set again
    // before each. Even asking for the uncompressed length needs it, because the ciphered region
    // starts at offset 12, where that length is stored.
    void SetUp() override { useKey(kKey); }
};

// Sizes whose region from offset 12 has fewer than 512 words, a partial last
// word, more than 4000 words, and enough ciphered words to wrap the stream.
TEST_F(GEZEnciphered, RoundTripsAndLeavesTheCallersBufferAlone) {
    for (size_t size : {size_t{1}, size_t{1500}, size_t{1501}, size_t{17000}, size_t{200000}}) {
        SCOPED_TRACE(size);
        const Bytes data = randomBytes(size, static_cast<unsigned>(size));
        const Bytes c = encipheredOf(data, kKey);
        // Kept to detect deciphering in the caller's memory. The cipher is an XOR with a stream,
        // so a reader working in place would turn the bytes back on a second read and fail.
        const Bytes before = c;
        const Read r = readContainer(c);
        ASSERT_EQ(r.length, static_cast<ssize_t>(size));
        EXPECT_EQ(r.bytes, data);
        // The header tells the length without inflating, for both kinds.
        EXPECT_EQ(ZipUtils::getGEZUncompressedLength(c.data(), ssize_t(c.size())), size);
        const Bytes p = plainOf(data);
        EXPECT_EQ(ZipUtils::getGEZUncompressedLength(p.data(), ssize_t(p.size())), size);
        EXPECT_EQ(c, before);
        // A second read of the same bytes gives the same result.
        EXPECT_EQ(readContainer(c).bytes, data);
    }
}

TEST_F(GEZEnciphered, CiphersTheFirst512WordsThenEvery64th) {
    for (size_t size : {size_t{1501}, size_t{17000}, size_t{200000}}) {
        SCOPED_TRACE(size);
        const Bytes data = randomBytes(size, 7);
        const Bytes plain = plainOf(data);
        // Both containers come from the same data, so they should differ only in the signature,
        // the version and the words that are ciphered.
        const Bytes ciphered = encipheredOf(data, kKey);
        // Enciphering adds no bytes. The comparisons below index both containers by the plain
        // one's size, so a mismatch has to stop the test here.
        ASSERT_EQ(plain.size(), ciphered.size());

        // Plain header apart from the signature and the version.
        EXPECT_EQ(ciphered[3], 'p');
        EXPECT_EQ(ciphered[6], 0);
        EXPECT_EQ(ciphered[7], 0);
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 3, ciphered.begin()));
        EXPECT_TRUE(std::equal(plain.begin() + 8, plain.begin() + 12, ciphered.begin() + 8));

        const std::vector<uint32_t> stream = GEZWriter::keyStream(kKey);
        // Whole words from offset 12 on; the division drops a trailing partial word, which is
        // checked separately.
        const size_t words = (plain.size() - 12) / 4;
        size_t next = 0, mismatches = 0;
        for (size_t w = 0; w < words; ++w) {
            const size_t at = 12 + 4 * w;
            // True for words 0 to 511, then for 512, 576, 640 and so on.
            const bool ciphered_word = w < 512 || (w - 512) % 64 == 0;
            // The stream index moves only on ciphered words, because the other branch never
            // evaluates next++. Word 512 uses stream entry 512, and word 576 uses entry 513, not
            // 576. After entry 1023 the index returns to 0.
            const uint32_t expected = wordAt(plain, at) ^ (ciphered_word ? stream[next++ % 1024] : 0);
            // Counts differences instead of checking each word, so a wrong stream gives one
            // failure and not tens of thousands.
            if (wordAt(ciphered, at) != expected) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u);
        // Only the largest size gets this far: about 50,000 words give 512 + 774, or roughly 1286
        // ciphered words.
        if (size == 200000) {
            EXPECT_GT(next, 1024u);  // the stream index wrapped
        }
        // A trailing partial word stays as it was.
        EXPECT_TRUE(std::equal(plain.begin() + 12 + 4 * words, plain.end(), ciphered.begin() + 12 + 4 * words));
    }
}

TEST_F(GEZEnciphered, KeyChangesSelectTheMatchingStream) {
    const Bytes data = randomBytes(3000, 3);
    const Bytes mine = encipheredOf(data, kKey);
    const Bytes other = encipheredOf(data, kOtherKey);

    EXPECT_EQ(readContainer(mine).bytes, data);
    useKey(kKey);  // the same key again keeps the stream
    EXPECT_EQ(readContainer(mine).bytes, data);

    const Bytes before = other;
    // With the wrong key the read has to fail outright, with no buffer, and not return garbage.
    const Read wrong = readContainer(other);
    EXPECT_EQ(wrong.length, -1);
    EXPECT_TRUE(wrong.null);
    EXPECT_EQ(other, before);  // a failed read leaves the bytes intact too

    // The reader must now follow the new key both ways: the other container opens and the one that
    // opened before is refused. A stream left over from the first key would fail both checks.
    useKey(kOtherKey);
    EXPECT_EQ(readContainer(other).bytes, data);
    EXPECT_EQ(readContainer(mine).length, -1);
    useKey(kKey);  // back to the first key after the stream was built for another
    EXPECT_EQ(readContainer(mine).bytes, data);
}

// Every way a header can be wrong, applied to a valid container.
TEST_F(GEZEnciphered, HeaderErrorsFail) {
    const Bytes data = randomBytes(2000, 5);
    const Bytes plain = plainOf(data);
    const Bytes ciphered = encipheredOf(data, kKey);
    // Writes the highest byte first: 2001 is 0x7D1 and becomes 00 00 07 D1.
    auto setBE32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    // Each row damages one valid container. The enciphered length can be altered without
    // deciphering it, since flipping a bit under an XOR stream flips the same bit of the plain
    // value: 2000 ^ 2001 is 1, so toggling the lowest bit of byte 15 makes the reader see 2001.
    const struct {
        const char* name;
        bool enciphered;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"15 bytes", false, [](Bytes& b) { b.resize(15); }},
        {"header only", false, [](Bytes& b) { b.resize(16); }},
        {"signature not GE", false, [](Bytes& b) { b[1] = 'X'; }},
        {"signature GEZ?", false, [](Bytes& b) { b[3] = '?'; }},
        {"signature GEX!", false, [](Bytes& b) { b[2] = 'X'; }},
        {"plain version 3", false, [](Bytes& b) { b[7] = 3; }},
        {"plain version 256", false, [](Bytes& b) { b[6] = 1; b[7] = 0; }},
        {"plain compression 1", false, [](Bytes& b) { b[5] = 1; }},
        {"declared 0", false, [&](Bytes& b) { setBE32(b, 12, 0); }},
        {"declared one more", false, [&](Bytes& b) { setBE32(b, 12, 2001); }},
        {"declared one less", false, [&](Bytes& b) { setBE32(b, 12, 1999); }},
        {"declared 4 GiB", false, [&](Bytes& b) { setBE32(b, 12, 0xFFFFFFFF); }},
        {"payload damaged", false, [](Bytes& b) { b[b.size() / 2] ^= 0x40; }},
        {"payload cut", false, [](Bytes& b) { b.resize(b.size() - 3); }},
        {"enciphered version 1", true, [](Bytes& b) { b[7] = 1; }},
        {"enciphered compression 1", true, [](Bytes& b) { b[5] = 1; }},
        {"enciphered declared one more", true, [](Bytes& b) { b[15] ^= (2000 ^ 2001) & 0xFF; }},
        {"enciphered payload damaged", true, [](Bytes& b) { b[20] ^= 0x01; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so damage never adds up.
        Bytes b = c.enciphered ? ciphered : plain;
        c.damage(b);
        const Read r = readContainer(b);
        EXPECT_EQ(r.length, -1);
        EXPECT_TRUE(r.null);
        // A signature, version or kind the reader refuses tells no length
        // (a whole header with a bad payload still does).
        const std::string name = c.name;
        // The row's name decides whether this check runs. Rows named "declared" or "payload", and
        // "header only", keep a complete header of an accepted kind and may still tell a length. A
        // new or renamed row must follow this wording.
        if (name.find("declared") == std::string::npos && name.find("payload") == std::string::npos &&
            name != "header only") {
            EXPECT_EQ(ZipUtils::getGEZUncompressedLength(b.data(), ssize_t(b.size())), 0u);
        }
    }
    // The versions that a plain container may carry.
    for (unsigned char version : {0, 1, 2}) {
        // The writer produces version 2; changing the low version byte alone must leave the
        // container readable.
        Bytes b = plain;
        b[7] = version;
        EXPECT_EQ(readContainer(b).bytes, data) << int(version);
    }
}

// The command-line packer, as the resource tools run it.
class GEZPack : public testing::Test {
protected:
    // This directory must already exist, because opening an output stream creates files but not
    // directories.
    std::string dir_ = std::string(GE_BINARY_DIR) + "/test-home";
    std::string input_;
    std::string output_;

    void SetUp() override {
        // Tests may run in parallel: each has its own files.
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        input_ = dir_ + "/gez_pack_" + name + ".bin";
        output_ = dir_ + "/gez_pack_" + name + ".gez";
        data_ = randomBytes(40000, 9);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the packer opens the file.
        std::ofstream(input_, std::ios::binary).write(reinterpret_cast<const char*>(data_.data()), data_.size());
        // Removes what an earlier run may have left, so an output file found later was written by
        // this test.
        std::remove(output_.c_str());
    }
    void TearDown() override {
        std::remove(input_.c_str());
        std::remove(output_.c_str());
    }
    // The packer's exit code (-1 when it did not exit); how it ended is
    // kept for a failed check.
    int pack(const std::string& args) {
        const ge::test::CommandRun tool = ge::test::runCommand(std::string(GE_GEZ_PACK) + " " + args);
        packed = tool.report;
        // The exit code has meaning only if the process exited normally, so that is asked first; a
        // tool killed by a signal yields -1.
        return WIFEXITED(tool.status) ? WEXITSTATUS(tool.status) : -1;
    }
    std::string packed;
    // Reads the whole output file; a missing file gives an empty result, not an error.
    Bytes output() {
        std::ifstream in(output_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Bytes data_;
};

TEST_F(GEZPack, PacksPlainAndEncipheredFiles) {
    ASSERT_EQ(pack(input_ + " " + output_), 0) << packed;
    Bytes c = output();
    // The tool must match the library writer byte for byte, not merely produce something readable.
    EXPECT_EQ(c, plainOf(data_));
    EXPECT_EQ(readContainer(c).bytes, data_);

    // This fixture sets no key of its own. The plain read above needed none, but the enciphered
    // one below does.
    useKey(kKey);
    // The same four words as kKey, written with and without 0x and in both letter cases, all of
    // which the tool must accept as hexadecimal.
    ASSERT_EQ(pack("--key 0x2B7E1516,28aed2a6,ABF71588,0x09cf4f3c " + input_ + " " + output_), 0) << packed;
    c = output();
    EXPECT_EQ(c[3], 'p');
    EXPECT_EQ(readContainer(c).bytes, data_);
}

TEST_F(GEZPack, BadArgumentsWriteNothing) {
    // Three words, five words, a word too large, a word that is not hexadecimal, a missing input
    // file and a missing output argument. Read as hexadecimal, 100000000 is 2^32, one more than 32
    // bits can hold.
    for (const std::string& args : {"--key 1,2,3 " + input_ + " " + output_,
                                    "--key 1,2,3,4,5 " + input_ + " " + output_,
                                    "--key 1,2,3,100000000 " + input_ + " " + output_,
                                    "--key 1,2,zz,4 " + input_ + " " + output_,
                                    dir_ + "/no_such_file " + output_,
                                    input_}) {
        SCOPED_TRACE(args);
        // Greater than zero also rules out the -1 of a tool that crashed, so the refusal has to be
        // a deliberate exit.
        EXPECT_GT(pack(args), 0) << "refused with a code of its own: " << packed;
        // The rows share one output path and nothing removes it between them, so a file written by
        // one row makes the later rows fail as well.
        EXPECT_FALSE(std::ifstream(output_).good());
    }
}

}  // namespace
}  // namespace ge
