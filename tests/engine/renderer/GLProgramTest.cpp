// Programs on the driver: every built-in program links with its attributes at
// the fixed locations and its uniforms found; uniform uploads are cached;
// the built-in matrices are right; failures are logged with the driver's log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLStateTestSupport.h"
#include "gl/GLFunctions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"

namespace ge {
namespace {

using GLProgramTest = test::GLStateTest;
using U = GLProgram::BuiltInUniform;

struct Attribute {
    const char* name;
    int location;  // -1: any location the driver chooses
};

// The interface expected of one program. The attribute and user uniform lists are compared with
// the program by size as well as by name, so each must be complete; builtIns is checked for
// presence alone.
struct BuiltInCase {
    const char* key;
    std::vector<Attribute> attributes;
    std::vector<U> builtIns;
    std::vector<std::string> userUniforms;
};

const Attribute kPos{"a_position", 0};
const Attribute kColor{"a_color", 1};
// One program spells this attribute a_texcoord and has its own entry in the table, at the same
// location 2.
const Attribute kTex{"a_texCoord", 2};
const Attribute kNormal{"a_normal", 6};
// The user uniforms common to the three programs that take normals, 13 names; the skinned one adds
// its matrix palette through plus.
const std::vector<std::string> kLit = {"u_color",
                                       "u_AmbientLightSourceColor",
                                       "u_DirLightSourceColor",
                                       "u_DirLightSourceDirection",
                                       "u_PointLightSourcePosition",
                                       "u_PointLightSourceColor",
                                       "u_PointLightSourceRangeInverse",
                                       "u_SpotLightSourcePosition",
                                       "u_SpotLightSourceColor",
                                       "u_SpotLightSourceDirection",
                                       "u_SpotLightSourceInnerAngleCos",
                                       "u_SpotLightSourceOuterAngleCos",
                                       "u_SpotLightSourceRangeInverse"};

std::vector<std::string> plus(std::vector<std::string> a, const std::string& b) {
    a.push_back(b);
    return a;
}

// Must stay below the constants it copies: kLit is filled at run time, and globals of one source
// file are initialised in the order of their definition. The 21 rows must also match
// BUILT_IN_PROGRAM_COUNT, as the test below counts one link per row, so a program added to the
// cache needs a row here.
const BuiltInCase kBuiltIns[] = {
    {"ShaderPositionTextureColor", {kPos, kColor, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {}},
    {"ShaderPositionTextureColor_noMVP", {kPos, kColor, kTex}, {U::UNIFORM_P_MATRIX, U::UNIFORM_SAMPLER0}, {}},
    {"ShaderPositionTextureColorAlphaTest", {kPos, kColor, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {}},
    {"ShaderPositionTextureColorAlphaTest_NoMV", {kPos, kColor, kTex}, {U::UNIFORM_P_MATRIX, U::UNIFORM_SAMPLER0}, {}},
    {"ShaderPositionColor", {kPos, kColor}, {U::UNIFORM_MVP_MATRIX}, {}},
    {"ShaderPositionColor_noMVP", {kPos, kColor}, {U::UNIFORM_P_MATRIX}, {}},
    {"ShaderPositionTexture", {kPos, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {}},
    {"ShaderPositionTexture_uColor", {kPos, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {"u_color"}},
    {"ShaderPositionTextureA8Color", {kPos, kColor, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {}},
    {"ShaderPosition_uColor", {kPos}, {U::UNIFORM_MVP_MATRIX}, {"u_color", "u_pointSize"}},
    {"ShaderPositionLengthTextureColor", {kPos, kColor, {"a_texcoord", 2}}, {U::UNIFORM_MVP_MATRIX}, {}},
    {"ShaderLabelDFNormal", {kPos, kColor, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {"u_textColor"}},
    {"ShaderLabelDFGlow", {kPos, kColor, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {"u_effectColor", "u_textColor"}},
    {"ShaderLabelNormal", {kPos, kColor, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {"u_textColor"}},
    {"ShaderLabelOutline", {kPos, kColor, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {"u_effectColor", "u_textColor"}},
    {"Shader3DPosition", {kPos}, {U::UNIFORM_MVP_MATRIX}, {"u_color"}},
    {"Shader3DPositionTexture", {kPos, kTex}, {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0}, {"u_color"}},
    {"Shader3DSkinPositionTexture",
     {kPos, kTex, {"a_blendWeight", -1}, {"a_blendIndex", -1}},
     {U::UNIFORM_MVP_MATRIX, U::UNIFORM_SAMPLER0},
     {"u_color", "u_matrixPalette"}},
    {"Shader3DPositionNormal", {kPos, kNormal}, {U::UNIFORM_P_MATRIX, U::UNIFORM_MV_MATRIX, U::UNIFORM_NORMAL_MATRIX}, kLit},
    {"Shader3DPositionNormalTexture",
     {kPos, kTex, kNormal},
     {U::UNIFORM_P_MATRIX, U::UNIFORM_MV_MATRIX, U::UNIFORM_NORMAL_MATRIX, U::UNIFORM_SAMPLER0},
     kLit},
    {"Shader3DSkinPositionNormalTexture",
     {kPos, kTex, kNormal, {"a_blendWeight", -1}, {"a_blendIndex", -1}},
     {U::UNIFORM_P_MATRIX, U::UNIFORM_MV_MATRIX, U::UNIFORM_NORMAL_MATRIX, U::UNIFORM_SAMPLER0},
     plus(kLit, "u_matrixPalette")},
};

TEST_F(GLProgramTest, EveryBuiltInProgramLinksWithItsAttributesAndUniforms) {
    // Counting starts before this test first touches the cache, so a program linked while the
    // cache is set up would show.
    GLCallCounter links({GLEntry::LinkProgram});
    GLProgramCache* cache = GLProgramCache::getInstance();
    EXPECT_EQ(links.count(GLEntry::LinkProgram), 0) << "built when first asked for";

    for (const BuiltInCase& c : kBuiltIns) {
        SCOPED_TRACE(c.key);
        // Each build is captured on its own: a message logged by one program fails its own row,
        // named by the trace.
        testing::internal::CaptureStdout();
        GLProgram* program = cache->getGLProgram(c.key);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output, "") << "building the built-in program logged";
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(cache->getGLProgram(c.key), program) << "built once";
        GLint linked = GL_FALSE;
        gl().GetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);

        for (const Attribute& a : c.attributes) {
            const VertexAttrib* attribute = program->getVertexAttrib(a.name);
            ASSERT_NE(attribute, nullptr) << a.name;
            if (a.location >= 0) {
                EXPECT_EQ(attribute->index, static_cast<GLuint>(a.location)) << a.name;
            }
        }
        EXPECT_EQ(program->getVertexAttribs().size(), c.attributes.size());

        for (U u : c.builtIns) {
            EXPECT_NE(program->getBuiltInUniformLocation(u), -1) << GLProgram::BUILT_IN_UNIFORM_NAMES[u];
        }
        for (const std::string& name : c.userUniforms) {
            const Uniform* uniform = program->getUniform(name);
            ASSERT_NE(uniform, nullptr) << name;
            EXPECT_EQ(uniform->location, program->getUniformLocation(name)) << name;
        }
        // Equal sizes rule out an extra name; the GE_ uniforms are kept apart and do not count
        // here.
        EXPECT_EQ(program->getUserUniforms().size(), c.userUniforms.size());
        // A built program holds no shader handles any more, so both print as 0.
        EXPECT_NE(program->getDescription().find("VertexShader = 0, FragmentShader = 0"), std::string::npos);
    }
    EXPECT_EQ(cache->getGLProgram("ShaderNoSuchProgram"), nullptr);
    // An unknown key returns null without a link, and second lookups are answered from the cache,
    // so the total is one link for each row.
    EXPECT_EQ(links.count(GLEntry::LinkProgram), GLProgramCache::BUILT_IN_PROGRAM_COUNT);

    // The alpha-test threshold is a GE_ name: looked up directly, not a user uniform.
    EXPECT_NE(cache->getGLProgram("ShaderPositionTextureColorAlphaTest")->getUniformLocationForName("GE_alpha_value"), -1);
}

const char* const kPlainVertex = R"(
attribute vec4 a_position;
void main() { gl_Position = GE_MVPMatrix * a_position; }
)";

// Multiplying the two keeps both uniforms active, so that getUniform finds them; an unused one
// could be dropped by the linker.
const char* const kPlainFragment = R"(
uniform float u_value;
uniform vec4 u_vec;
void main() { gl_FragColor = u_vec * u_value; }
)";

TEST_F(GLProgramTest, UnchangedUniformValuesAreNotSentAgain) {
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    // The uniform calls of GL act on the program in use, so this must come before the setters.
    program->use();
    const GLint value = program->getUniform("u_value")->location;
    const GLint vec = program->getUniform("u_vec")->location;
    GLCallCounter counter({GLEntry::Uniform1f, GLEntry::Uniform4f});

    // 0.5 is sent and remembered, the repeat is dropped, then 0.75 differs and goes out: two calls
    // for three settings.
    program->setUniformLocationWith1f(value, 0.5f);
    program->setUniformLocationWith1f(value, 0.5f);
    EXPECT_EQ(counter.count(GLEntry::Uniform1f), 1);
    program->setUniformLocationWith1f(value, 0.75f);
    EXPECT_EQ(counter.count(GLEntry::Uniform1f), 2);
    // Location -1 is what GL gives for a missing uniform: the setter skips it, and
    // updateUniformLocation answers false, meaning that there is nothing to send.
    program->setUniformLocationWith1f(-1, 0.25f);
    EXPECT_EQ(counter.count(GLEntry::Uniform1f), 2);
    EXPECT_FALSE(program->updateUniformLocation(-1, &value, sizeof(value)));

    // The comparison covers all four components: the third call differs from the second in the
    // last one alone and is still sent, giving 2.
    program->setUniformLocationWith4f(vec, 1, 2, 3, 4);
    program->setUniformLocationWith4f(vec, 1, 2, 3, 4);
    program->setUniformLocationWith4f(vec, 1, 2, 3, 5);
    EXPECT_EQ(counter.count(GLEntry::Uniform4f), 2);

    GLfloat sent = 0;
    gl().GetUniformfv(program->getProgram(), value, &sent);
    EXPECT_EQ(sent, 0.75f);
}

TEST_F(GLProgramTest, BuiltInMatricesFollowTheDirectorAndTheModelView) {
    Director* director = Director::getInstance();
    Mat4 projection;
    projection.m[0] = 3.0f;
    // The projection comes from the director's stack while the model-view is passed in, so it has
    // to be loaded before setUniformsForBuiltins runs.
    director->loadMatrix(Director::MatrixStackType::PROJECTION, projection);
    Mat4 modelView;
    modelView.m[0] = modelView.m[5] = modelView.m[10] = 2.0f;
    modelView.m[12] = 7.0f;

    GLProgram* lit = GLProgramCache::getInstance()->getGLProgram("Shader3DPositionNormal");
    GLProgram* flat = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor");
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(flat, nullptr);

    GLCallCounter counter({GLEntry::UniformMatrix4fv});
    lit->use();
    lit->setUniformsForBuiltins(modelView);
    lit->setUniformsForBuiltins(modelView);
    // Two calls for two rounds, since the second finds both matrices unchanged. The normal matrix
    // is 3 x 3 and goes through another entry.
    EXPECT_EQ(counter.count(GLEntry::UniformMatrix4fv), 2) << "P and MV once each";

    GLfloat normal[9] = {};
    gl().GetUniformfv(lit->getProgram(), lit->getBuiltInUniformLocation(U::UNIFORM_NORMAL_MATRIX), normal);
    // The normal matrix is the inverse transpose of the upper 3 x 3: a scale of 2 turns into 0.5,
    // and the translation of 7 takes no part.
    const GLfloat expectedNormal[9] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(normal[i], expectedNormal[i]) << i;

    flat->use();
    flat->setUniformsForBuiltins(modelView);
    GLfloat mvp[16] = {};
    gl().GetUniformfv(flat->getProgram(), flat->getBuiltInUniformLocation(U::UNIFORM_MVP_MATRIX), mvp);
    // The order matters: projection times model-view gives m[0] = 3 * 2 = 6 and m[12] = 3 * 7 =
    // 21, whereas the reverse would leave 7 in m[12].
    const Mat4 expected = projection * modelView;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(mvp[i], expected.m[i]) << i;
}

TEST_F(GLProgramTest, FailuresAreLoggedWithTheDriversLog) {
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* logged;
    };
    // The first fragment shader names an undeclared value and fails to compile. In the second pair
    // each shader compiles by itself, but v_x is a vec2 on one side and a vec3 on the other, which
    // shows up when they are linked.
    const Case cases[] = {
        {"compile", kPlainVertex, "void main() { gl_FragColor = no_such_value; }",
         "GLProgram: the fragment shader does not compile: "},
        {"link", "varying vec2 v_x;\nvoid main() { v_x = vec2(0.0); gl_Position = vec4(0.0); }",
         "varying vec3 v_x;\nvoid main() { gl_FragColor = vec4(v_x, 1.0); }", "does not link: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        GLProgram* program = GLProgram::createWithByteArrays(c.vertex, c.fragment);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(program, nullptr);
        const size_t at = output.find(c.logged);
        ASSERT_NE(at, std::string::npos) << output;
        // What follows the message is the driver's own text. More than 2 characters means more
        // than a line end, and the placeholder for an empty log must not stand in for it.
        const std::string driverLog = output.substr(at + std::string(c.logged).size());
        EXPECT_GT(driverLog.size(), 2u) << "no info log after the message";
        EXPECT_EQ(driverLog.find("(no info log)"), std::string::npos);
    }
}

TEST_F(GLProgramTest, LinkingAgainKeepsTheProgramUsable) {
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->link());
    // Linking again resets the uniforms in GL and may move their locations, so updateUniforms has
    // to look them up anew before the two checks.
    program->updateUniforms();
    EXPECT_NE(program->getUniform("u_vec"), nullptr);
    EXPECT_NE(program->getBuiltInUniformLocation(U::UNIFORM_MVP_MATRIX), -1);
}

}  // namespace
}  // namespace ge
