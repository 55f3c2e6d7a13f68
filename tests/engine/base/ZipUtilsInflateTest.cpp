/*
 * Checks how ZipUtils recognises compressed buffers and inflates them, including size hints, size
 * limits and broken input. Test data is packed with zlib directly, inflated through ZipUtils and
 * compared byte for byte. The ZipUtilsInflate tests run once with a zlib wrapper and once with a
 * gzip wrapper. On success the caller owns the returned buffer and releases it with free; on
 * failure the length is 0 and the pointer is null.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/ZipUtils.h"

namespace ge {
namespace {

using Bytes = std::vector<unsigned char>;

// Deflates with a zlib (windowBits 15) or gzip (31) wrapper.
Bytes deflateBytes(const Bytes& data, int windowBits, const Bytes* dictionary = nullptr) {
    // Zeroing the stream leaves its allocator hooks null, which makes zlib use its default ones.
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // zlib accepts a dictionary after initialisation and before the first deflate call, so this
    // cannot move further down.
    if (dictionary) deflateSetDictionary(&s, dictionary->data(), static_cast<uInt>(dictionary->size()));
    // With room for the worst case, a single deflate call with Z_FINISH completes the stream and
    // no output loop is needed.
    Bytes out(deflateBound(&s, data.size()) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // The buffer was sized by an upper bound. Left uncut, it would carry unused bytes after the
    // stream and upset the tests that count from its end.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The compressible form repeats a five-byte pattern and packs very small; the other form is
// pseudo-random and hardly shrinks. The fixed seed gives the same bytes on every run.
Bytes sampleData(size_t size, bool compressible) {
    Bytes data(size);
    std::mt19937 rng(1234);
    for (size_t i = 0; i < size; ++i) data[i] = compressible ? static_cast<unsigned char>("tile "[i % 5]) : rng() & 0xFF;
    return data;
}

struct Inflated {
    ssize_t length;
    Bytes bytes;
    bool null;
};

Inflated inflateWith(const Bytes& in, ssize_t hint) {
    // The pointer starts with a non-null address that is no heap block, so a null result shows
    // that the function really wrote it. If it were left as it is, the free below would be called
    // on a stack address.
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);  // must be overwritten
    const ssize_t n = ZipUtils::inflateMemoryWithHint(in.data(), static_cast<ssize_t>(in.size()), &out, hint);
    Inflated r{n, {}, out == nullptr};
    if (out) {
        r.bytes.assign(out, out + n);
        std::free(out);
    }
    return r;
}

TEST(ZipUtilsDetect, RecognisesGzipAndContainerSignatures) {
    const unsigned char gz[] = {0x1F, 0x8B, 0x08};
    // Two bytes are enough to recognise gzip, and with one byte the signature cannot be complete.
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz + 1, 2));

    // The signature is three letters plus a fourth byte, which may be '!' or a lowercase 'p'. The
    // buffer must also have at least 16 bytes, so 15 bytes with a correct signature are refused.
    unsigned char gez[16] = {'G', 'E', 'Z', '!'};
    EXPECT_TRUE(ZipUtils::isGEZBuffer(gez, 16));
    EXPECT_FALSE(ZipUtils::isGEZBuffer(gez, 15));
    gez[3] = 'p';
    EXPECT_TRUE(ZipUtils::isGEZBuffer(gez, 16));
    gez[3] = 'P';
    EXPECT_FALSE(ZipUtils::isGEZBuffer(gez, 16));
    gez[3] = '!';
    gez[2] = 'X';
    EXPECT_FALSE(ZipUtils::isGEZBuffer(gez, 16));
}

class ZipUtilsInflate : public testing::TestWithParam<int> {};  // the wrapper's windowBits

TEST_P(ZipUtilsInflate, InflatesPastTheHintAndWithHintZero) {
    const Bytes data = sampleData(300 * 1024, false);  // more than the default first buffer
    const Bytes packed = deflateBytes(data, GetParam());
    // The hint is a starting size and not a limit: 1 and 100 force the output buffer to grow,
    // while 4 MiB is more than the data needs.
    for (ssize_t hint : {ssize_t{0}, ssize_t{1}, ssize_t{100}, ssize_t{4 << 20}}) {
        SCOPED_TRACE(hint);
        const Inflated r = inflateWith(packed, hint);
        ASSERT_EQ(r.length, static_cast<ssize_t>(data.size()));
        EXPECT_EQ(r.bytes, data);
    }
    unsigned char* out = nullptr;
    const ssize_t n = ZipUtils::inflateMemory(packed.data(), static_cast<ssize_t>(packed.size()), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(out, out + n), data);
    std::free(out);
}

TEST_P(ZipUtilsInflate, TruncatedOrDamagedStreamsFail) {
    const Bytes data = sampleData(64 * 1024, true);
    const Bytes packed = deflateBytes(data, GetParam());
    // The last two cuts leave the compressed data whole and shorten just the trailer, which takes
    // 4 bytes in zlib and 8 in gzip. Complete data with an incomplete trailer must still fail.
    for (size_t keep : {size_t{1}, size_t{10}, packed.size() / 2, packed.size() - 4, packed.size() - 1}) {
        SCOPED_TRACE(keep);
        const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(keep));
        for (ssize_t hint : {ssize_t{0}, ssize_t{16}, ssize_t{1 << 20}}) {
            const Inflated r = inflateWith(cut, hint);
            EXPECT_EQ(r.length, 0);
            EXPECT_TRUE(r.null);
        }
    }
    // The changed byte lies in the checksum of a zlib stream and in the length field that ends a
    // gzip stream. The data before it inflates without error, so the fault shows up at the very
    // end.
    Bytes damaged = packed;
    damaged[damaged.size() - 2] ^= 0x55;  // checksum trailer
    const Inflated r = inflateWith(damaged, 1024);
    EXPECT_EQ(r.length, 0);
    EXPECT_TRUE(r.null);
}

// A limit at or above the inflated size changes nothing; below it the
// stream fails.
TEST_P(ZipUtilsInflate, LimitRefusesLargerData) {
    const Bytes data = sampleData(300 * 1024, true);
    const Bytes packed = deflateBytes(data, GetParam());
    struct Case {
        ssize_t limit;
        bool ok;
    };
    const ssize_t size = static_cast<ssize_t>(data.size());
    // The data has 307200 bytes, so a limit of 307201 passes and 307199 fails.
    for (const Case& c : {Case{size + 1, true}, Case{4 * size, true}, Case{size - 1, false}, Case{1000, false}}) {
        SCOPED_TRACE(c.limit);
        unsigned char* out = nullptr;
        const ssize_t n = ZipUtils::inflateMemoryWithLimit(packed.data(), static_cast<ssize_t>(packed.size()), &out,
                                                           c.limit);
        if (c.ok) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(Bytes(out, out + n), data);
        } else {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(out, nullptr);
        }
        // Serves both outcomes, since free does nothing with a null pointer.
        std::free(out);
    }
}

// 15 asks zlib for its own wrapper with the largest window, and adding 16 selects gzip. The lambda
// turns the number into a readable test name suffix.
INSTANTIATE_TEST_SUITE_P(Wrappers, ZipUtilsInflate, testing::Values(15, 31),
                         [](const testing::TestParamInfo<int>& info) { return info.param == 15 ? "zlib" : "gzip"; });

TEST(ZipUtilsInflateInput, RejectsNonStreamsAndDictionaryStreams) {
    const Bytes garbage = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
    EXPECT_TRUE(inflateWith(garbage, 64).null);
    EXPECT_TRUE(inflateWith({}, 64).null);

    const Bytes dictionary = sampleData(32, true);
    // The stream itself is valid, but inflating it needs the dictionary, and the call has no
    // parameter to pass one.
    const Inflated r = inflateWith(deflateBytes(sampleData(256, true), 15, &dictionary), 64);
    EXPECT_EQ(r.length, 0);
    EXPECT_TRUE(r.null);
}

}  // namespace
}  // namespace ge
