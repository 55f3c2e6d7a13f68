// A picture drawn straight onto the surface (the views over the game) feeds
// GL the renderer's vertex layout, so a driver that builds its vertex stage
// per attribute layout finds the one the frame's sprites made; and it still
// lands where its corners say.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/linux/window/SurfaceQuad.h"
#include "renderer/GLProgram.h"
#include "support/RenderTestSupport.h"

namespace ge {
namespace {

class SurfaceQuadTest : public test::RenderTest {};

// What GL holds for attribute `index`: components, stride and the array's
// address.
struct AttribArray {
    GLint size = 0;
    GLint stride = 0;
    const char* pointer = nullptr;
};

AttribArray attribArray(GLuint index) {
    AttribArray a;
    gl().GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    gl().GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    void* pointer = nullptr;
    gl().GetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    a.pointer = static_cast<const char*>(pointer);
    return a;
}

TEST_F(SurfaceQuadTest, DrawsThroughTheRenderersVertexLayout) {
    const GLuint texture = makeTexture(1, 1, {{255, 0, 0, 255}});
    gl().ClearColor(0, 0, 1, 1);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    // The left half of the surface (y down): x 0..32.
    const SurfaceVertex corners[4] = {{0, 0, 0, 0}, {0, kHeight, 0, 1}, {32, 0, 1, 0}, {32, kHeight, 1, 1}};
    drawSurfaceQuad(texture, true, corners, kWidth, kHeight);

    EXPECT_EQ(pixelAt(10, 30), (test::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(50, 30), (test::RGBA{0, 0, 255, 255}));

    const AttribArray position = attribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    const AttribArray colour = attribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    const AttribArray texCoord = attribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    EXPECT_EQ(position.size, 3);
    for (const AttribArray* a : {&position, &colour, &texCoord}) EXPECT_EQ(a->stride, GLint(sizeof(V3F_C4B_T2F)));
    EXPECT_EQ(colour.pointer - position.pointer, std::ptrdiff_t(offsetof(V3F_C4B_T2F, colors)));
    EXPECT_EQ(texCoord.pointer - position.pointer, std::ptrdiff_t(offsetof(V3F_C4B_T2F, texCoords)));
}

}  // namespace
}  // namespace ge
