/*
 * Inflates zlib and gzip streams into malloc'd buffers and unpacks GEZ containers, whose body may
 * be enciphered. Streams go through one loop that grows its output up to a limit, while containers
 * declare their length and are inflated in a single call. On failure *out is null, and the stream
 * functions return 0 where inflateGEZBuffer returns -1. The caller releases the output with
 * std::free. The cipher key and its stream are shared by the whole process under one mutex, so the
 * matching key must be set before an enciphered container is read.
 */
#include "base/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace ge {

namespace {

constexpr ssize_t kDefaultInflateHint = 256 * 1024;
constexpr ssize_t kMinimumInflateBuffer = 1024;
// Layout as read below: signature at 0, compression at 4, version at 6, inflated length at 12,
// payload from 16. The numeric fields are big-endian.
constexpr size_t kHeaderSize = 16;
constexpr size_t kCipheredOffset = 12;
constexpr size_t kKeyStreamWords = 1024;
constexpr size_t kFullyCipheredWords = 512;
constexpr size_t kCipherStride = 64;
// deflate never inflates more than this many bytes per input byte.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint16_t readBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t readBE32(const unsigned char* p) {
    // Each byte is widened before the shift, so a top byte of 0x80 or more does not shift into the
    // sign bit of an int.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// A byte swap undoes itself, so the same call also converts back to little-endian, as decipher()
// does.
uint32_t fromLittleEndian(uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(v);
#else
    return v;
#endif
}

// XXTEA (corrected Block TEA) encryption of `n` >= 2 words in place.
void xxteaEncrypt(uint32_t* v, size_t n, const uint32_t key[4]) {
    const uint32_t delta = 0x9E3779B9;
    // The fewer the words, the more rounds: 2 words take 32, the 1024-word key stream takes 6.
    unsigned rounds = static_cast<unsigned>(6 + 52 / n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += delta;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            // The index wraps, so the last word is mixed with the already updated first one.
            // Together with z, the word just written, this fixes the order of processing.
            const uint32_t y = v[(p + 1) % n];
            const uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            z = v[p] += mx;
        }
    }
}

// The key of the enciphered containers and the key stream made from it.
struct CipherState {
    std::mutex mutex;
    uint32_t key[4] = {0, 0, 0, 0};
    uint32_t stream[kKeyStreamWords] = {};
    // False while stream does not match key. Key, stream and flag are touched only with the mutex
    // held.
    bool streamValid = false;
};

CipherState& cipherState() {
    static CipherState state;
    return state;
}

// XORs the enciphered words of `region` (everything from offset 12 on) with
// the key stream: the first 512 words, then every 64th word.
void decipher(unsigned char* region, size_t regionLength) {
    CipherState& state = cipherState();
    // Held through the whole XOR pass, because a key change and rebuild in between would switch
    // streams halfway.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.streamValid) {
        // The stream is the encryption of 1024 zero words under the key.
        std::fill(std::begin(state.stream), std::end(state.stream), 0u);
        xxteaEncrypt(state.stream, kKeyStreamWords, state.key);
        state.streamValid = true;
    }
    // One to three bytes left over at the end are not enciphered and stay as they are.
    const size_t words = regionLength / 4;
    size_t streamIndex = 0;
    auto xorWord = [&](size_t w) {
        uint32_t v;
        // Copied through a local because region need not be aligned for 32-bit access.
        std::memcpy(&v, region + 4 * w, 4);
        v = fromLittleEndian(fromLittleEndian(v) ^ state.stream[streamIndex]);
        std::memcpy(region + 4 * w, &v, 4);
        streamIndex = (streamIndex + 1) % kKeyStreamWords;
    };
    const size_t head = std::min(words, kFullyCipheredWords);
    for (size_t w = 0; w < head; ++w) xorWord(w);
    // The stream advances per enciphered word, not per position: word 512 uses stream[512], word
    // 576 uses stream[513], and word 33280 wraps around to stream[0].
    for (size_t w = kFullyCipheredWords; w < words; w += kCipherStride) xorWord(w);
}

// The signature, version and compression type of a container's first 16
// bytes are of a kind this reader takes.
bool readableGEZHeader(const unsigned char* buffer) {
    if (buffer[0] != 'G' || buffer[1] != 'E' || buffer[2] != 'Z') return false;
    const uint16_t compression = readBE16(buffer + 4);
    const uint16_t version = readBE16(buffer + 6);
    // The '!' kind is taken in versions 0 to 2, the enciphered 'p' kind only in version 0.
    if (buffer[3] == '!') return version <= 2 && compression == 0;
    if (buffer[3] == 'p') return version == 0 && compression == 0;
    return false;
}

}  // namespace

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

// Looks at size and signature only, so a buffer can pass here and still be refused by
// inflateGEZBuffer() for its version or compression.
bool ZipUtils::isGEZBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= static_cast<ssize_t>(kHeaderSize) && buffer[0] == 'G' && buffer[1] == 'E' &&
           buffer[2] == 'Z' && (buffer[3] == '!' || buffer[3] == 'p');
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

namespace {

// Success shows in *out rather than in the count: a stream that inflates to nothing returns 0 with
// a non-null *out, which the caller still has to free.
ssize_t inflateBounded(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t outLengthHint,
                       ssize_t maxLength) {
    *out = nullptr;
    if (!in || inLength <= 0 || maxLength <= 0) return 0;

    // A zero or negative hint is lifted to 1024 bytes, and the limit has the last word: with a
    // maxLength of 100 the buffer starts at 100.
    size_t capacity = static_cast<size_t>(std::min(std::max(outLengthHint, kMinimumInflateBuffer), maxLength));
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) return 0;

    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {  // zlib or gzip header
        std::free(buffer);
        return 0;
    }
    size_t inputLeft = static_cast<size_t>(inLength);
    const unsigned char* input = in;
    size_t written = 0;
    bool ok = false;
    for (;;) {
        // zlib counts in 32-bit units: hand it the input and output in slices.
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.next_in = const_cast<Bytef*>(input);
            stream.avail_in = static_cast<uInt>(std::min<size_t>(inputLeft, UINT_MAX));
            input += stream.avail_in;
            inputLeft -= stream.avail_in;
        }
        // Recomputed on every pass, since realloc may have moved the buffer.
        stream.next_out = buffer + written;
        stream.avail_out = static_cast<uInt>(std::min<size_t>(capacity - written, UINT_MAX));
        const uInt offered = stream.avail_out;

        const int status = inflate(&stream, Z_NO_FLUSH);
        written += offered - stream.avail_out;
        // Input after the end of the stream, such as a second gzip member, is not read.
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_BUF_ERROR only means that this call could make no progress. Growing the output or
        // supplying the next input slice may cure it, so it does not end the loop here.
        if (status != Z_OK && status != Z_BUF_ERROR) break;  // data, dictionary, memory errors
        if (written == capacity) {
            if (capacity >= static_cast<size_t>(maxLength)) break;  // more than allowed
            // Doubles without passing the limit or overflowing: with a maxLength of 1000000,
            // 262144 grows to 524288 and then straight to 1000000.
            const size_t grownCapacity =
                capacity > static_cast<size_t>(maxLength) / 2 ? static_cast<size_t>(maxLength) : capacity * 2;
            auto* grown = static_cast<unsigned char*>(std::realloc(buffer, grownCapacity));
            // A failed realloc leaves the old block allocated; it is freed after the loop because
            // ok is still false.
            if (!grown) break;
            buffer = grown;
            capacity = grownCapacity;
            continue;
        }
        // Room was left, so no progress means the input ran out before the
        // end of the stream.
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0) break;
    }
    inflateEnd(&stream);
    if (!ok) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<ssize_t>(written);
}

}  // namespace

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint) {
    // With SSIZE_MAX as the limit, available memory is the practical bound. A hint close to the
    // real size saves reallocations.
    return inflateBounded(in, inLength, out, outLengthHint, SSIZE_MAX);
}

ssize_t ZipUtils::inflateMemoryWithLimit(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t maxLength) {
    return inflateBounded(in, inLength, out, std::min(kDefaultInflateHint, maxLength), maxLength);
}

ssize_t ZipUtils::inflateGEZBuffer(const unsigned char* buffer, ssize_t bufferLength, unsigned char** out) {
    *out = nullptr;
    if (!buffer || bufferLength < static_cast<ssize_t>(kHeaderSize) || !readableGEZHeader(buffer)) return -1;
    const size_t length = static_cast<size_t>(bufferLength);
    const unsigned char* body = buffer + kCipheredOffset;  // length field and payload
    std::unique_ptr<unsigned char[]> deciphered;
    if (buffer[3] == 'p') {
        // Work on a copy: the caller's bytes stay as they were.
        deciphered.reset(new unsigned char[length - kCipheredOffset]);
        std::memcpy(deciphered.get(), body, length - kCipheredOffset);
        decipher(deciphered.get(), length - kCipheredOffset);
        body = deciphered.get();
    }

    const uint32_t declared = readBE32(body);
    const size_t payloadLength = length - kHeaderSize;
    // Checked before allocating, so the length field alone cannot demand a huge buffer: a 100-byte
    // payload may declare at most 103200 bytes.
    if (declared == 0 || declared > payloadLength * kMaxDeflateRatio) return -1;

    auto* output = static_cast<unsigned char*>(std::malloc(declared));
    if (!output) return -1;
    // Goes in as the room available and comes back as the bytes written.
    uLongf inflated = declared;
    const int status = uncompress(output, &inflated, body + (kHeaderSize - kCipheredOffset), payloadLength);
    // Output shorter than declared is refused too, so a caller never gets a buffer with an
    // unwritten tail.
    if (status != Z_OK || inflated != declared) {
        std::free(output);
        return -1;
    }
    *out = output;
    return static_cast<ssize_t>(declared);
}

// Reports the length the header declares, without inflating; only inflateGEZBuffer() compares it
// with the real output. 0 means an unreadable header or a declared length of zero.
size_t ZipUtils::getGEZUncompressedLength(const unsigned char* buffer, ssize_t bufferLength) {
    if (!buffer || bufferLength < static_cast<ssize_t>(kHeaderSize) || !readableGEZHeader(buffer)) return 0;
    unsigned char field[4];
    // A copy keeps the caller's bytes unchanged. Four bytes are enough, as the first word depends
    // only on the first word of the key stream.
    std::memcpy(field, buffer + kCipheredOffset, sizeof field);
    // The length field is the first enciphered word.
    if (buffer[3] == 'p') decipher(field, sizeof field);
    return readBE32(field);
}

void ZipUtils::setEncryptionKey(uint32_t k1, uint32_t k2, uint32_t k3, uint32_t k4) {
    CipherState& state = cipherState();
    std::lock_guard<std::mutex> lock(state.mutex);
    const uint32_t key[4] = {k1, k2, k3, k4};
    for (int i = 0; i < 4; ++i) {
        // Setting the same key again keeps the stream; a changed word marks it stale, and the next
        // decipher() rebuilds it.
        if (state.key[i] != key[i]) {
            state.key[i] = key[i];
            state.streamValid = false;
        }
    }
}

}  // namespace ge
