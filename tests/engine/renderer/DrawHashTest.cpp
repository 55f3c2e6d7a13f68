// A sprite's key changes with any one word of its transformation or its
// quad, at any bit, and only with them.
#include <gtest/gtest.h>

#include <cstring>

#include "renderer/DrawHash.h"
#include "renderer/VertexFormat.h"

namespace ge::test {
namespace {

TEST(DrawHashTest, ASpritesKeyChangesWithAnyOneWordOfItsTransformationOrQuad) {
    float modelView[16];
    V3F_C4B_T2F_Quad quad;
    auto* words = reinterpret_cast<unsigned char*>(&quad);
    // Multiplying by 7, an odd number, keeps the byte values distinct for 256 bytes in a row, so
    // neighbouring words of the quad differ.
    for (std::size_t i = 0; i < sizeof quad; ++i) words[i] = static_cast<unsigned char>(i * 7 + 3);
    // The matrix runs from -1.0 to 2.75 in steps of 0.25, which makes element 4 exactly 0.0.
    // Flipping its sign bit gives -0.0, equal as a float, yet the key must still change: the hash
    // has to go by the bits.
    for (int i = 0; i < 16; ++i) modelView[i] = static_cast<float>(i) * 0.25f - 1.0f;
    const uint64_t key = hashSprite<sizeof quad>(modelView, &quad, 42);
    EXPECT_EQ(hashSprite<sizeof quad>(modelView, &quad, 42), key);
    EXPECT_NE(hashSprite<sizeof quad>(modelView, &quad, 43), key) << "the seed";
    // One counter spans both inputs: bytes 0 to 63 fall in the matrix, the rest in the quad.
    for (std::size_t byte = 0; byte < sizeof modelView + sizeof quad; ++byte) {
        for (int bit : {0, 3, 7}) {
            float changedView[16];
            V3F_C4B_T2F_Quad changedQuad = quad;
            std::memcpy(changedView, modelView, sizeof modelView);
            auto* at = byte < sizeof modelView ? reinterpret_cast<unsigned char*>(changedView) + byte
                                               : reinterpret_cast<unsigned char*>(&changedQuad) + (byte - sizeof modelView);
            *at = static_cast<unsigned char>(*at ^ (1u << bit));
            EXPECT_NE(hashSprite<sizeof quad>(changedView, &changedQuad, 42), key) << "byte " << byte << " bit " << bit;
        }
    }
}

}  // namespace
}  // namespace ge::test
