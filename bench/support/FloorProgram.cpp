/*
 * Draws textured, coloured quads with a small GLES2 program and raw GL calls, as a baseline for
 * the engine's frames. The constructor builds the program, a fixed index buffer and the
 * projection. use() binds them and must come before upload() or draw(), which rely on those
 * bindings. release() undoes the array and buffer bindings and makes the engine forget its cached
 * GL state, so engine drawing can follow.
 */
#include "support/FloorProgram.h"

#include <cstdint>
#include <vector>

#include "math/Mat4.h"
#include "renderer/GLStateCache.h"
#include "support/BenchSurface.h"

namespace ge::bench {

const char* const kFloorVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
})";

const char* const kFloorFragmentShader = R"(
precision lowp float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
})";

GLuint compileFloorShader(GLenum type, const char* source) {
    GLuint shader = gl().CreateShader(type);
    gl().ShaderSource(shader, 1, &source, nullptr);
    gl().CompileShader(shader);
    return shader;
}

FloorProgram::FloorProgram(int width, int height, GLuint texture, int maxQuads) : _texture(texture) {
    _program = gl().CreateProgram();
    _shaders[0] = compileFloorShader(GL_VERTEX_SHADER, kFloorVertexShader);
    _shaders[1] = compileFloorShader(GL_FRAGMENT_SHADER, kFloorFragmentShader);
    gl().AttachShader(_program, _shaders[0]);
    gl().AttachShader(_program, _shaders[1]);
    // Attribute locations take effect at linking, so they are bound first; use() relies on 0, 1
    // and 2.
    gl().BindAttribLocation(_program, 0, "a_position");
    gl().BindAttribLocation(_program, 1, "a_color");
    gl().BindAttribLocation(_program, 2, "a_texCoord");
    gl().LinkProgram(_program);

    // Six indices draw the four vertices of a quad. Sixteen-bit indices reach vertex 65535, so
    // maxQuads may be at most 16384; 16000 quads end at vertex 63999.
    std::vector<GLushort> indices(static_cast<size_t>(maxQuads) * 6);
    fillQuadIndices(indices.data(), maxQuads);
    gl().GenBuffers(2, _buffers);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                    indices.data(), GL_STATIC_DRAW);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, static_cast<float>(width), 0, static_cast<float>(height), -1024, 1024,
                                      &projection);
    for (int i = 0; i < 16; ++i) _projection[i] = projection.m[i];
}

FloorProgram::~FloorProgram() {
    gl().DeleteBuffers(2, _buffers);
    // GL keeps an attached shader until its program is deleted, so this order works. The context
    // must still be current.
    gl().DeleteShader(_shaders[0]);
    gl().DeleteShader(_shaders[1]);
    gl().DeleteProgram(_program);
}

void FloorProgram::use() {
    // With another vertex array object bound, the attribute and index buffer settings below would
    // be recorded in it.
    GL::bindVAO(0);
    gl().UseProgram(_program);
    gl().UniformMatrix4fv(gl().GetUniformLocation(_program, "u_projection"), 1, GL_FALSE, _projection);
    gl().Uniform1i(gl().GetUniformLocation(_program, "u_texture"), 0);
    gl().ActiveTexture(GL_TEXTURE0);
    gl().BindTexture(GL_TEXTURE_2D, _texture);
    gl().Enable(GL_BLEND);
    gl().BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    gl().BindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
    for (GLuint a = 0; a < 3; ++a) gl().EnableVertexAttribArray(a);
    gl().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    // Position takes bytes 0 to 11, colour 12 to 15 and texture coordinates 16 to 23. GL_TRUE
    // scales colour bytes to 0..1, so 255 arrives as 1.0.
    gl().VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
    gl().VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
}

void FloorProgram::drawFrame(const V3F_C4B_T2F_Quad* quads, int count) {
    gl().Clear(GL_COLOR_BUFFER_BIT);
    upload(quads, count);
    draw(0, count);
}

void FloorProgram::upload(const V3F_C4B_T2F_Quad* quads, int count) {
    // Replaces the whole store of the bound vertex buffer, so draw() counts its quads from the
    // start of the latest upload.
    gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(count) * sizeof(V3F_C4B_T2F_Quad)),
                    quads, GL_DYNAMIC_DRAW);
}

void FloorProgram::draw(int first, int count) {
    // The last argument is a byte offset into the bound index buffer: first = 10 starts at 10 * 6
    // * 2 = 120.
    gl().DrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * 6 * sizeof(GLushort)));
}

void FloorProgram::release() {
    for (GLuint a = 0; a < 3; ++a) gl().DisableVertexAttribArray(a);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Comes last, after the raw GL changes. The program, texture and blending stay set, and the
    // emptied cache makes the engine set its own again.
    forgetEngineGLState();
}

}  // namespace ge::bench
