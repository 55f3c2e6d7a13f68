// What a shaded pixel costs on the headless surface at the game's size, by
// the form of drawing: each frame clears the surface, covers it with
// kLayers screen-sized textured quads and waits (glFinish). The arguments
// pick
//   blend:   0 off, 1 premultiplied source-over (GL_ONE, GL_ONE_MINUS_SRC_ALPHA)
//   program: 0 texture times vertex colour (the sprites' own), 1 texture only
//   texels:  0 RGBA, 1 BGRA (where GL_EXT_texture_format_BGRA8888 is offered)
//   filter:  0 nearest, 1 linear
//   target:  0 the surface, 1 a framebuffer object over an RGBA texture,
//            2 over a BGRA texture
//   rects:   0 the whole surface cleared and drawn at once; n > 0 the
//            surface cleared, then drawn in n strips, each under a scissor
//            of its own with a draw call of its own, as a frame drawn in
//            part draws its rectangles
//   calls:   0 one draw call; n > 0 the quad cut into n strips, each drawn
//            with a draw call of its own
// "ms_per_screen" is the frame's time per layer: what one screen of pixels
// costs in that form, with the clear. Against the whole surface at once,
// one scissored strip tells what drawing under a scissor costs more per
// pixel, many what each rectangle adds beyond
// its draw call, and many draw calls what a draw call adds (the renderer's
// weight of a draw call). One layer: where an opaque quad
// covers what was drawn before, the software rasteriser skips the earlier
// work. The texture (1024 x 1024, opaque, about one texel a pixel) and the
// quad are the same in every case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gl/GLFunctions.h"
#include "math/Mat4.h"
#include "renderer/GLStateCache.h"
#include "renderer/VertexFormat.h"
#include "support/BenchSurface.h"
#include "support/FloorProgram.h"

namespace {

using namespace ge;

constexpr int kLayers = 1;
constexpr int kTextureSize = 1024;
constexpr GLenum kBGRA = 0x80E1;

const char* kTextureOnlyShader = R"(
precision lowp float;
uniform sampler2D u_texture;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
})";

bool offersBGRA() {
    const char* extensions = reinterpret_cast<const char*>(gl().GetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
}

// A texture of that format: an opaque gradient, or nothing in it.
GLuint makeTexture(GLenum format, int width, int height, bool filled) {
    std::vector<unsigned char> texels;
    if (filled) {
        texels.resize(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* t = &texels[(static_cast<std::size_t>(y) * width + x) * 4];
                t[0] = static_cast<unsigned char>(x);
                t[1] = static_cast<unsigned char>(y);
                t[2] = static_cast<unsigned char>(x ^ y);
                t[3] = 255;
            }
        }
    }
    GLuint texture = 0;
    gl().GenTextures(1, &texture);
    gl().BindTexture(GL_TEXTURE_2D, texture);
    gl().TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                    filled ? texels.data() : nullptr);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void BM_PixelCost(benchmark::State& state) {
    bench::BenchSurface& s = bench::benchSurface(bench::kDesignWidth, bench::kDesignHeight);
    if (!s.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const bool blend = state.range(0) != 0;
    const bool tinted = state.range(1) == 0;
    const bool bgraTexels = state.range(2) != 0;
    const bool linear = state.range(3) != 0;
    const int target = static_cast<int>(state.range(4));
    const int rects = static_cast<int>(state.range(5));
    const int calls = static_cast<int>(state.range(6));
    if ((bgraTexels || target == 2) && !offersBGRA()) {
        state.SkipWithError("GL_EXT_texture_format_BGRA8888 not offered");
        return;
    }

    GLuint program = gl().CreateProgram();
    const GLuint shaders[2] = {bench::compileFloorShader(GL_VERTEX_SHADER, bench::kFloorVertexShader),
                               bench::compileFloorShader(GL_FRAGMENT_SHADER,
                                                           tinted ? bench::kFloorFragmentShader : kTextureOnlyShader)};
    for (GLuint shader : shaders) gl().AttachShader(program, shader);
    gl().BindAttribLocation(program, 0, "a_position");
    gl().BindAttribLocation(program, 1, "a_color");
    gl().BindAttribLocation(program, 2, "a_texCoord");
    gl().LinkProgram(program);

    const GLuint texture = makeTexture(bgraTexels ? kBGRA : GL_RGBA, kTextureSize, kTextureSize, true);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);

    GLuint framebuffer = 0;
    GLuint targetTexture = 0;
    if (target != 0) {
        targetTexture = makeTexture(target == 2 ? kBGRA : GL_RGBA, s.width, s.height, false);
        gl().GenFramebuffers(1, &framebuffer);
        gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);
        if (gl().CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            state.SkipWithError("the framebuffer object is not complete");
            gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl().DeleteFramebuffers(1, &framebuffer);
            gl().DeleteTextures(1, &targetTexture);
            gl().DeleteTextures(1, &texture);
            gl().DeleteProgram(program);
            return;
        }
    }

    // One screen-sized quad per layer, or the screen in `calls` strips,
    // opaque white (the tint changes nothing).
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float u = w / kTextureSize, v = h / kTextureSize;
    const Color4B white(255, 255, 255, 255);
    const int quadCount = calls > 0 ? calls : kLayers;
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<std::size_t>(quadCount));
    for (int i = 0; i < quadCount; ++i) {
        const float bottom = calls > 0 ? h * static_cast<float>(i) / static_cast<float>(calls) : 0;
        const float top = calls > 0 ? h * static_cast<float>(i + 1) / static_cast<float>(calls) : h;
        V3F_C4B_T2F_Quad& q = quads[static_cast<std::size_t>(i)];
        q.tl = {Vec3(0, top, 0), white, {0, v * (1 - top / h)}};
        q.bl = {Vec3(0, bottom, 0), white, {0, v * (1 - bottom / h)}};
        q.tr = {Vec3(w, top, 0), white, {u, v * (1 - top / h)}};
        q.br = {Vec3(w, bottom, 0), white, {u, v * (1 - bottom / h)}};
    }
    std::vector<GLushort> indices(static_cast<std::size_t>(quadCount) * 6);
    fillQuadIndices(indices.data(), quadCount);
    GLuint buffers[2] = {0, 0};
    gl().GenBuffers(2, buffers);
    gl().BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(V3F_C4B_T2F_Quad)), quads.data(),
                    GL_STATIC_DRAW);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                    indices.data(), GL_STATIC_DRAW);
    GL::bindVAO(0);
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    for (GLuint a = 0; a < 3; ++a) gl().EnableVertexAttribArray(a);
    gl().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    gl().VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    gl().VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));

    gl().UseProgram(program);
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, w, 0, h, -1024, 1024, &projection);
    gl().UniformMatrix4fv(gl().GetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection.m);
    gl().Uniform1i(gl().GetUniformLocation(program, "u_texture"), 0);
    gl().ActiveTexture(GL_TEXTURE0);
    gl().BindTexture(GL_TEXTURE_2D, texture);
    gl().Viewport(0, 0, s.width, s.height);
    gl().Disable(GL_DEPTH_TEST);
    gl().Disable(GL_SCISSOR_TEST);
    if (blend) {
        gl().Enable(GL_BLEND);
        gl().BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        gl().Disable(GL_BLEND);
    }
    GLfloat clearColor[4] = {0, 0, 0, 1};
    gl().GetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    gl().ClearColor(0, 0, 0, 1);

    auto frame = [&] {
        if (calls > 0) {
            gl().Clear(GL_COLOR_BUFFER_BIT);
            for (int i = 0; i < calls; ++i) {
                gl().DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i) * 6 * sizeof(GLushort)));
            }
        } else if (rects == 0) {
            gl().Clear(GL_COLOR_BUFFER_BIT);
            gl().DrawElements(GL_TRIANGLES, kLayers * 6, GL_UNSIGNED_SHORT, nullptr);
        } else {
            gl().Clear(GL_COLOR_BUFFER_BIT);
            gl().Enable(GL_SCISSOR_TEST);
            for (int i = 0; i < rects; ++i) {
                const int top = s.height * (i + 1) / rects, bottom = s.height * i / rects;
                gl().Scissor(0, bottom, s.width, top - bottom);
                gl().DrawElements(GL_TRIANGLES, kLayers * 6, GL_UNSIGNED_SHORT, nullptr);
            }
            gl().Disable(GL_SCISSOR_TEST);
        }
        gl().Finish();
    };
    frame();  // the driver builds its code for this state here
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        totalMs += took.count();
        state.SetIterationTime(took.count() / 1000);
    }
    if (state.iterations() > 0) state.counters["ms_per_screen"] = totalMs / static_cast<double>(state.iterations()) / kLayers;

    for (GLuint a = 0; a < 3; ++a) gl().DisableVertexAttribArray(a);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl().DeleteBuffers(2, buffers);
    gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer) gl().DeleteFramebuffers(1, &framebuffer);
    if (targetTexture) gl().DeleteTextures(1, &targetTexture);
    gl().DeleteTextures(1, &texture);
    gl().UseProgram(0);
    gl().DeleteProgram(program);
    for (GLuint shader : shaders) gl().DeleteShader(shader);
    gl().ClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    bench::forgetEngineGLState();
}

// Every mix of blending, program and filter on the surface; the sprites'
// own form (blended, tinted, bilinear) also with BGRA texels, on each
// framebuffer object, in one and in 16 scissored strips, and in 64 draw
// calls.
void pixelCostCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"blend", "program", "texels", "filter", "target", "rects", "calls"});
    for (int blend : {0, 1})
        for (int program : {0, 1})
            for (int filter : {0, 1}) b->Args({blend, program, 0, filter, 0, 0, 0});
    b->Args({1, 0, 1, 1, 0, 0, 0});
    b->Args({1, 0, 0, 1, 1, 0, 0});
    b->Args({1, 0, 0, 1, 2, 0, 0});
    b->Args({1, 0, 0, 1, 0, 1, 0});
    b->Args({1, 0, 0, 1, 0, 16, 0});
    b->Args({1, 0, 0, 1, 0, 0, 64});
}

BENCHMARK(BM_PixelCost)->Apply(pixelCostCases)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
