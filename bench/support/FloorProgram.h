#pragma once
// The floor of the drawing benchmarks: a minimal hand-written GLES2 program
// that draws world-space quads of one texture, blended, with one upload and
// one glDrawElements per frame on the current surface. What the engine does
// for the same quads is measured against it.
#include <cstddef>

#include "gl/GLFunctions.h"
#include "renderer/VertexFormat.h"

namespace ge::bench {

// The sprites' own shaders, written out by hand: position by projection,
// texture times vertex colour. Attributes 0, 1 and 2 are a_position,
// a_color and a_texCoord.
extern const char* const kFloorVertexShader;
extern const char* const kFloorFragmentShader;
// A compiled shader of that type and source.
GLuint compileFloorShader(GLenum type, const char* source);

class FloorProgram {
public:
    // For up to maxQuads quads of `texture` on a surface of width x height pixels.
    FloorProgram(int width, int height, GLuint texture, int maxQuads);
    ~FloorProgram();
    FloorProgram(const FloorProgram&) = delete;
    FloorProgram& operator=(const FloorProgram&) = delete;

    // Makes the program, texture, blend function and buffers current.
    void use();
    // Clears the surface, uploads the quads and draws them in one call.
    void drawFrame(const V3F_C4B_T2F_Quad* quads, int count);
    // Uploads the quads; then draws `count` of them from `first` in one call.
    void upload(const V3F_C4B_T2F_Quad* quads, int count);
    void draw(int first, int count);
    // Unbinds what use bound; the engine's GL state cache starts afresh.
    void release();

private:
    GLuint _program = 0;
    GLuint _shaders[2] = {0, 0};
    GLuint _buffers[2] = {0, 0};  // vertices, indices
    GLuint _texture = 0;
    float _projection[16] = {};
};

}  // namespace ge::bench
