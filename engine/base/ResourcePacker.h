#pragma once
// The save-file scrambler: the block cipher of the MPQ archive format, run in
// place over 32-bit little-endian words under a 32-bit key. The last 1 to 3
// bytes of a buffer whose length is not a multiple of 4 are left as they are.
// The crypt table is built once per process and shared; encode and decode keep
// their state in locals, so any number of files can be handled at once.
//
// The key of each file and ACCUMULATOR_START must never change: a file can
// only be read back with the values it was written with.
#include <cstddef>
#include <cstdint>

namespace ge {

class ResourcePacker {
public:
    // The start value of the scrambler's accumulator, the same for every file.
    static constexpr uint32_t ACCUMULATOR_START = 0xEEEEEEEEu;

    // The one scrambler; the first call builds the crypt table.
    static ResourcePacker* getInstance();

    virtual ~ResourcePacker() = default;

    // Builds the crypt table again (it always comes out the same); true.
    virtual bool init();

    // Scramble and unscramble `length` bytes in place; decode(encode(x)) is x
    // for the same key and length.
    void encode(void* bytes, size_t length, uint32_t key) const;
    void decode(void* bytes, size_t length, uint32_t key) const;

protected:
    ResourcePacker() = default;

    // Fills the 5 x 256 words with the MPQ crypt-table generator.
    static void initCryptTable();

private:
    static void run(unsigned char* bytes, size_t length, uint32_t key, bool encoding);
};

}  // namespace ge
