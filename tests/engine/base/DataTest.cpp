#include "base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace ge {
namespace {

// A malloc'ed buffer holding the text, as the file layer hands them over.
unsigned char* buffer(const std::string& text) {
    auto* bytes = static_cast<unsigned char*>(std::malloc(text.size()));
    std::memcpy(bytes, text.data(), text.size());
    return bytes;
}

std::string text(const Data& d) { return std::string(reinterpret_cast<const char*>(d.getBytes()), d.getSize()); }

// Leaks and double frees in these tests are caught by the sanitizers.

TEST(Data, EmptyStates) {
    Data empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.getBytes(), nullptr);
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_TRUE(Data::Null.isNull());

    const unsigned char bytes[] = {1, 2, 3};
    for (ssize_t size : {ssize_t(0), ssize_t(-1)}) {
        Data d;
        d.copy(bytes, 3);
        d.copy(bytes, size);  // frees what it held and stays empty
        EXPECT_TRUE(d.isNull());
        EXPECT_EQ(d.getBytes(), nullptr);
        EXPECT_EQ(d.getSize(), 0);
    }

    // An owned buffer with size 0 still counts as null, and is freed.
    Data zeroSized;
    zeroSized.fastSet(buffer("abc"), 0);
    EXPECT_NE(zeroSized.getBytes(), nullptr);
    EXPECT_TRUE(zeroSized.isNull());

    Data nullPointer;
    nullPointer.fastSet(nullptr, 5);
    EXPECT_TRUE(nullPointer.isNull());
    EXPECT_EQ(nullPointer.getSize(), 0);
}

TEST(Data, CopiesOwnTheirBytes) {
    const unsigned char bytes[] = {'a', 'b', 'c'};
    Data d;
    d.copy(bytes, 3);
    EXPECT_NE(d.getBytes(), bytes);
    EXPECT_EQ(text(d), "abc");

    Data copied(d);
    EXPECT_NE(copied.getBytes(), d.getBytes());
    EXPECT_EQ(text(copied), "abc");

    Data assigned;
    assigned.copy(bytes, 1);
    assigned = d;
    EXPECT_NE(assigned.getBytes(), d.getBytes());
    EXPECT_EQ(text(assigned), "abc");

    d.getBytes()[0] = 'z';
    EXPECT_EQ(text(copied), "abc");
    EXPECT_EQ(text(assigned), "abc");

    // Copying part of its own buffer reads it before freeing it.
    d.copy(d.getBytes() + 1, 2);
    EXPECT_EQ(text(d), "bc");
    const Data& self = d;
    d = self;
    EXPECT_EQ(text(d), "bc");
}

TEST(Data, MovesHandTheBufferOver) {
    Data source;
    source.fastSet(buffer("xyz"), 3);
    unsigned char* held = source.getBytes();

    Data constructed(std::move(source));
    EXPECT_EQ(constructed.getBytes(), held);
    EXPECT_EQ(constructed.getSize(), 3);
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(source.getBytes(), nullptr);

    // The buffer the target held is released exactly once.
    Data target;
    target.fastSet(buffer("old"), 3);
    target = std::move(constructed);
    EXPECT_EQ(target.getBytes(), held);
    EXPECT_EQ(text(target), "xyz");
    EXPECT_EQ(constructed.getBytes(), nullptr);
    EXPECT_EQ(constructed.getSize(), 0);
}

TEST(Data, FastSetTakesOwnershipAndFreesWhatWasHeld) {
    Data d;
    unsigned char* first = buffer("first");
    d.fastSet(first, 5);
    EXPECT_EQ(d.getBytes(), first);

    unsigned char* second = buffer("second");
    d.fastSet(second, 6);  // "first" is freed here, or the leak check fails
    EXPECT_EQ(d.getBytes(), second);
    EXPECT_EQ(text(d), "second");

    d.fastSet(second, 3);  // handing back the same buffer keeps it
    EXPECT_EQ(d.getBytes(), second);
    EXPECT_EQ(text(d), "sec");
}

}  // namespace
}  // namespace ge
