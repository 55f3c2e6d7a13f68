#pragma once
// Reads a texture back through GL: draws it 1:1 into an RGBA framebuffer of
// its size with a plain sampling program and returns the pixels, texture row
// 0 first. Works for every format the driver samples (ES 2.0 cannot read a
// texture directly). Needs a current context; leaves the GL state cache
// invalidated, since it changes program, texture and attribute state.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gl/GLFunctions.h"
#include "renderer/GLStateCache.h"

namespace ge::test {

inline GLuint compileReadbackShader(GLenum type, const char* source) {
    GLuint shader = gl().CreateShader(type);
    gl().ShaderSource(shader, 1, &source, nullptr);
    gl().CompileShader(shader);
    GLint compiled = 0;
    gl().GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_TRUE(compiled);
    return shader;
}

inline std::vector<uint8_t> readTexture(GLuint texture, int width, int height) {
    static const char* vs = R"(
attribute vec2 a_position;
varying vec2 v_texCoord;
void main() {
    v_texCoord = a_position * 0.5 + 0.5;
    gl_Position = vec4(a_position, 0.0, 1.0);
})";
    static const char* fs = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); })";
    GLuint program = gl().CreateProgram();
    GLuint shaders[2] = {compileReadbackShader(GL_VERTEX_SHADER, vs), compileReadbackShader(GL_FRAGMENT_SHADER, fs)};
    for (GLuint s : shaders) gl().AttachShader(program, s);
    gl().BindAttribLocation(program, 0, "a_position");
    gl().LinkProgram(program);
    for (GLuint s : shaders) gl().DeleteShader(s);

    GLint oldFramebuffer = 0;
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
    GLuint target = 0, framebuffer = 0;
    gl().GenTextures(1, &target);
    gl().BindTexture(GL_TEXTURE_2D, target);
    gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl().GenFramebuffers(1, &framebuffer);
    gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(gl().CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    gl().ActiveTexture(GL_TEXTURE0);
    gl().BindTexture(GL_TEXTURE_2D, texture);
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl().Viewport(0, 0, width, height);
    gl().Disable(GL_BLEND);
    gl().UseProgram(program);
    gl().Uniform1i(gl().GetUniformLocation(program, "u_texture"), 0);
    if (gl().BindVertexArrayOES) gl().BindVertexArrayOES(0);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().EnableVertexAttribArray(0);
    gl().VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(gl().GetError(), GLenum(GL_NO_ERROR));
    gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFramebuffer));
    gl().DeleteFramebuffers(1, &framebuffer);
    gl().DeleteTextures(1, &target);
    gl().DeleteProgram(program);
    GL::invalidateStateCache();
    return pixels;
}

}  // namespace ge::test
