// The S3TC decoder against the GL driver's own decoding: the same blocks are
// uploaded as a compressed texture, drawn 1:1 into an RGBA framebuffer and
// read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "TextureReadback.h"
#include "gl/GLFunctions.h"
#include "renderer/S3TCDecoder.h"
#include "support/GLTestContext.h"

namespace ge {
namespace {

constexpr GLenum kDXT1RGBA = 0x83F1;
constexpr GLenum kDXT3 = 0x83F2;
constexpr GLenum kDXT5 = 0x83F3;

// How far the decoder may be from the driver, by channel. The decoder fills
// the low bits of 5-bit red and blue with zeros (up to 7 below the driver's
// repeated top bits) and takes thirds as x 21 / 64 (up to 765 / 192, about 4,
// below exact thirds): 7 + 4 + 1 for the integer division. Green repeats its
// top bits as the driver does, leaving the thirds. Interpolated alpha divides
// by 7 or 5 rounding down, where the driver may round to nearest.
constexpr int kTolerance[4] = {12, 5, 12, 1};

const char* kVertexShader = R"(
attribute vec2 a_position;
varying vec2 v_texCoord;
void main() {
    v_texCoord = a_position * 0.5 + 0.5;
    gl_Position = vec4(a_position, 0.0, 1.0);
})";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
})";

class S3TCGLTest : public test::GLTestContext {
protected:
    void SetUp() override {
        GLTestContext::SetUp();
        if (HasFatalFailure()) return;
        const char* extensions = reinterpret_cast<const char*>(gl().GetString(GL_EXTENSIONS));
        ASSERT_NE(extensions, nullptr);
        ASSERT_NE(std::string(extensions).find("GL_EXT_texture_compression_s3tc"), std::string::npos)
            << "the GL driver does not decode S3TC";
        _program = gl().CreateProgram();
        const GLuint shaders[2] = {test::compileReadbackShader(GL_VERTEX_SHADER, kVertexShader),
                                   test::compileReadbackShader(GL_FRAGMENT_SHADER, kFragmentShader)};
        for (GLuint shader : shaders) gl().AttachShader(_program, shader);
        gl().BindAttribLocation(_program, 0, "a_position");
        gl().LinkProgram(_program);
        for (GLuint shader : shaders) gl().DeleteShader(shader);
        GLint linked = 0;
        gl().GetProgramiv(_program, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked);
    }

    void TearDown() override {
        if (_program != 0) gl().DeleteProgram(_program);
        GLTestContext::TearDown();
    }

    // The driver's RGBA pixels of the blocks, rows top first like the decoder's.
    std::vector<uint8_t> driverDecode(GLenum format, const uint8_t* blocks, size_t size, int width, int height) {
        GLuint textures[2];
        gl().GenTextures(2, textures);
        gl().BindTexture(GL_TEXTURE_2D, textures[1]);
        gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLuint framebuffer;
        gl().GenFramebuffers(1, &framebuffer);
        gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
        EXPECT_EQ(gl().CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

        gl().BindTexture(GL_TEXTURE_2D, textures[0]);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl().CompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GLsizei(size), blocks);
        EXPECT_EQ(gl().GetError(), GLenum(GL_NO_ERROR));

        // One quad over the whole viewport: texture row 0 lands on the
        // framebuffer's row 0, which glReadPixels returns first.
        const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        gl().Viewport(0, 0, width, height);
        gl().Disable(GL_BLEND);
        gl().UseProgram(_program);
        gl().Uniform1i(gl().GetUniformLocation(_program, "u_texture"), 0);
        gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        gl().EnableVertexAttribArray(0);
        gl().VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gl().GetError(), GLenum(GL_NO_ERROR));
        gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl().DeleteFramebuffers(1, &framebuffer);
        gl().DeleteTextures(2, textures);
        return pixels;
    }

    void expectMatchesDriver(S3TCDecodeFlag kind, GLenum format, const uint8_t* blocks, size_t size, int width,
                             int height, const std::string& what) {
        std::vector<uint8_t> decoded(size_t(width) * size_t(height) * 4);
        decodeS3TC(blocks, decoded.data(), width, height, kind);
        const std::vector<uint8_t> driver = driverDecode(format, blocks, size, width, height);
        ASSERT_EQ(driver.size(), decoded.size());
        for (size_t i = 0; i < decoded.size(); ++i) {
            const int c = int(i % 4);
            const int difference = std::abs(int(decoded[i]) - int(driver[i]));
            EXPECT_LE(difference, kTolerance[c]) << what << ": pixel " << i / 4 << " channel " << c << " decoder "
                                                 << int(decoded[i]) << " driver " << int(driver[i]);
        }
        // The comparison is not empty: the driver drew several colours.
        std::set<std::vector<uint8_t>> colours;
        for (size_t i = 0; i < driver.size(); i += 4)
            colours.insert({driver.begin() + long(i), driver.begin() + long(i) + 4});
        EXPECT_GE(colours.size(), 4u) << what;
    }

    GLuint _program = 0;
};

TEST_F(S3TCGLTest, RandomBlocksMatchTheDriver) {
    struct Case {
        const char* file;
        S3TCDecodeFlag kind;
        GLenum format;
    } cases[] = {{"random_dxt1.dds", S3TCDecodeFlag::DXT1, kDXT1RGBA},
                 {"random_dxt3.dds", S3TCDecodeFlag::DXT3, kDXT3},
                 {"random_dxt5.dds", S3TCDecodeFlag::DXT5, kDXT5}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = test::readImageFile(c.file);
        ASSERT_GT(file.size(), 128u);
        expectMatchesDriver(c.kind, c.format, file.data() + 128, file.size() - 128, 16, 16, c.file);
    }
}

// The hand-made blocks: four colours, three colours with transparent black,
// explicit alpha, both interpolated alpha forms, and equal alpha endpoints.
TEST_F(S3TCGLTest, EdgeBlocksMatchTheDriver) {
    for (const char* file : {"dxt1_mips.dds", "dxt3.dds", "dxt5.dds"}) {
        const std::vector<uint8_t> bytes = test::readImageFile(file);
        const bool dxt1 = std::string(file) == "dxt1_mips.dds";
        const int width = 8, height = dxt1 ? 8 : 4;
        const size_t size = size_t(width / 4) * size_t(height / 4) * (dxt1 ? 8 : 16);
        ASSERT_GE(bytes.size(), 128 + size);
        const S3TCDecodeFlag kind = dxt1 ? S3TCDecodeFlag::DXT1
                                   : std::string(file) == "dxt3.dds" ? S3TCDecodeFlag::DXT3
                                                                     : S3TCDecodeFlag::DXT5;
        const GLenum format = dxt1 ? kDXT1RGBA : kind == S3TCDecodeFlag::DXT3 ? kDXT3 : kDXT5;
        expectMatchesDriver(kind, format, bytes.data() + 128, size, width, height, file);
    }

    uint8_t equal[16] = {90, 90};
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i) indices |= uint64_t(i % 8) << (3 * i);
    for (int i = 0; i < 6; ++i) equal[2 + i] = uint8_t(indices >> (8 * i));
    const uint8_t colours[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    std::memcpy(equal + 8, colours, 8);
    expectMatchesDriver(S3TCDecodeFlag::DXT5, kDXT5, equal, sizeof equal, 4, 4, "equal alpha endpoints");
}

}  // namespace
}  // namespace ge
