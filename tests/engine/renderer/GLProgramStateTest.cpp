// Program states: shared per program, uniform values of every kind reach GL
// (and unchanged ones are not sent again), textures, callbacks, attributes,
// a whole draw through a state, and the node's program-state members.
#include <gtest/gtest.h>

#include <string>

#include "GLStateTestSupport.h"
#include "gl/GLFunctions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scene/Node.h"

namespace ge {
namespace {

using GLProgramStateTest = test::GLStateTest;

// GE_MVPMatrix is used without a declaration, so the program class has to supply one when it
// builds the source. Both attributes feed gl_Position because a linker may drop an unused one, and
// the attribute test sets both by name.
const char* const kVertex = R"(
attribute vec4 a_position;
attribute vec4 a_normal;
void main() { gl_Position = GE_MVPMatrix * a_position + a_normal; }
)";

// Every uniform feeds the result, so that none is optimised away.
const char* const kFragment = R"(
uniform int u_int;
uniform float u_float;
uniform vec2 u_vec2;
uniform vec3 u_vec3;
uniform vec4 u_vec4;
uniform mat4 u_mat4;
uniform sampler2D u_texture;
uniform sampler2D u_unset;
void main() {
    gl_FragColor = u_mat4 * u_vec4 * u_float * float(u_int)
        + vec4(u_vec2, u_vec3.x, u_vec3.y + u_vec3.z)
        + texture2D(u_texture, u_vec2) + texture2D(u_unset, u_vec2);
}
)";

// Builds a new program on each call and returns the shared state for it, or null when the shaders
// fail to build; callers assert on that first.
GLProgramState* customState() {
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    return program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
}

// Reads a uniform back from GL, so a comparison checks what the driver holds and not what the
// state remembers. The name must exist in the program, and count must be the uniform's full
// component number, 16 for a mat4, because GetUniformfv writes that many whatever the size of the
// vector.
std::vector<GLfloat> floatsOf(GLProgramState* state, const char* name, int count) {
    std::vector<GLfloat> values(static_cast<size_t>(count), -1.0f);
    GLProgram* program = state->getGLProgram();
    gl().GetUniformfv(program->getProgram(), program->getUniform(name)->location, values.data());
    return values;
}

TEST_F(GLProgramStateTest, OneSharedStatePerProgram) {
    GLProgramState* a = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    GLProgramState* b = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(a->getGLProgram()), a);
    EXPECT_EQ(GLProgramStateCache::getInstance()->size(), 1);
    EXPECT_EQ(a->getReferenceCount(), 1u) << "the cache holds the only reference";
    // The matrix and the sampler of this program are built-ins that the program itself uploads, so
    // the state counts no uniform of its own.
    EXPECT_EQ(a->getUniformCount(), 0);
    EXPECT_EQ(a->getVertexAttribCount(), 3);

    GLProgramState* uColor = GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor");
    ASSERT_NE(uColor, nullptr);
    EXPECT_EQ(uColor->getUniformCount(), 2);
    EXPECT_NE(uColor->getUniformValue("u_color"), nullptr);
    EXPECT_NE(uColor->getUniformValue("u_pointSize"), nullptr);
    EXPECT_EQ(uColor->getUniformValue("u_nothing"), nullptr);

    // A failed lookup returns null and must leave no entry behind: the size stays 2, one for each
    // program found above.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderNoSuchProgram"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
    EXPECT_EQ(GLProgramStateCache::getInstance()->size(), 2);
}

TEST_F(GLProgramStateTest, UniformValuesOfEveryKindReachGLOnce) {
    GLProgramState* state = customState();
    ASSERT_NE(state, nullptr);
    // Eight is the number of u_ uniforms in kFragment; GE_MVPMatrix is a built-in and stays out.
    EXPECT_EQ(state->getUniformCount(), 8);
    Mat4 matrix;
    // An element off the diagonal shows a transposed upload, which would read back with the 9 at
    // index 12.
    matrix.m[3] = 9.0f;
    GLuint textures[2] = {};
    gl().GenTextures(2, textures);
    const GLuint texture = textures[0];

    state->setUniformInt("u_int", 3);
    state->setUniformFloat("u_float", 0.5f);
    state->setUniformVec2("u_vec2", Vec2(1, 2));
    state->setUniformVec3("u_vec3", Vec3(3, 4, 5));
    state->setUniformVec4("u_vec4", Vec4(6, 7, 8, 9));
    state->setUniformMat4("u_mat4", matrix);
    state->setUniformTexture("u_texture", texture);
    state->setUniformFloat("u_missing", 1.0f);  // no such uniform: nothing

    GL::bindTexture2D(textures[1]);  // what a draw would have bound on unit 0
    // Made after the bind above, so that call is not counted. UniformMatrix4fv has no expected
    // count after the first apply, because the built-in matrix travels through the same entry as
    // u_mat4; it is checked after the second.
    GLCallCounter counter({GLEntry::Uniform1i, GLEntry::Uniform1f, GLEntry::Uniform2f,
                           GLEntry::Uniform3f, GLEntry::Uniform4f, GLEntry::UniformMatrix4fv,
                           GLEntry::BindTexture});
    state->apply(Mat4());

    EXPECT_EQ(counter.count(GLEntry::Uniform1i), 2);  // u_int and the sampler's unit
    EXPECT_EQ(counter.count(GLEntry::Uniform1f), 1);
    EXPECT_EQ(counter.count(GLEntry::Uniform2f), 1);
    EXPECT_EQ(counter.count(GLEntry::Uniform3f), 1);
    EXPECT_EQ(counter.count(GLEntry::Uniform4f), 1);
    EXPECT_EQ(counter.count(GLEntry::BindTexture), 1) << "only u_texture binds; u_unset was never set";

    GLProgram* program = state->getGLProgram();
    GLint ints[2] = {-1, -1};
    gl().GetUniformiv(program->getProgram(), program->getUniform("u_int")->location, ints);
    gl().GetUniformiv(program->getProgram(), program->getUniform("u_texture")->location, ints + 1);
    EXPECT_EQ(ints[0], 3);
    EXPECT_EQ(ints[1], 1) << "the first texture set by name goes to unit 1";
    EXPECT_EQ(floatsOf(state, "u_float", 1), std::vector<GLfloat>({0.5f}));
    EXPECT_EQ(floatsOf(state, "u_vec2", 2), std::vector<GLfloat>({1, 2}));
    EXPECT_EQ(floatsOf(state, "u_vec3", 3), std::vector<GLfloat>({3, 4, 5}));
    EXPECT_EQ(floatsOf(state, "u_vec4", 4), std::vector<GLfloat>({6, 7, 8, 9}));
    EXPECT_EQ(floatsOf(state, "u_mat4", 16), std::vector<GLfloat>(matrix.m, matrix.m + 16));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
    gl().ActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[1]))
        << "unit 0 keeps the draw's texture";
    // GL reports the binding of the active unit, and apply had left unit 1 active. Going back to
    // it lets the second apply start from the GL state in which the first one ended.
    gl().ActiveTexture(GL_TEXTURE1);

    counter.reset();
    state->apply(Mat4());
    for (GLEntry e : {GLEntry::Uniform1i, GLEntry::Uniform1f, GLEntry::Uniform2f, GLEntry::Uniform3f,
                      GLEntry::Uniform4f, GLEntry::UniformMatrix4fv, GLEntry::BindTexture}) {
        EXPECT_EQ(counter.count(e), 0) << "entry " << static_cast<int>(e) << " sent again";
    }

    // A texture object goes by its GL name, on the unit the name already has.
    auto* image = new Texture2D();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(image->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    state->setUniformTexture("u_texture", image);
    state->apply(Mat4());
    gl().ActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(image->getName()));
    // The reference from new goes last, after the checks: if it were the final one, GL would
    // delete the texture and reset the unit's binding to 0.
    image->release();
}

TEST_F(GLProgramStateTest, CallbacksReplaceValuesAndEmptyOnesAreSkipped) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor");
    ASSERT_NE(state, nullptr);
    int calls = 0;
    std::string seen;
    // Applying the uniforms calls the callback in place of sending a stored value. It captures
    // locals by reference while the state lives on in the cache, so it must be replaced before the
    // test returns, as the setUniformVec4 call below does.
    state->setUniformCallback("u_color", [&](GLProgram* program, Uniform* uniform) {
        ++calls;
        seen = uniform->name;
        EXPECT_EQ(program, state->getGLProgram());
    });
    state->applyUniforms();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "u_color");

    // A value set afterwards replaces the callback.
    state->setUniformVec4("u_color", Vec4(1, 0, 0, 1));
    state->applyUniforms();
    EXPECT_EQ(calls, 1);

    // Output is captured around the setter because the empty callback is reported there and not
    // when the uniforms are applied.
    testing::internal::CaptureStdout();
    state->setUniformCallback("u_pointSize", UniformValue::Callback());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("empty callback for the uniform \"u_pointSize\""), std::string::npos) << output;
    GLCallCounter counter({GLEntry::Uniform1f});
    EXPECT_NO_THROW(state->applyUniforms());
    EXPECT_EQ(counter.count(GLEntry::Uniform1f), 0);
}

TEST_F(GLProgramStateTest, OnlyEnabledAttributesTouchTheArrays) {
    GLProgramState* state = customState();
    ASSERT_NE(state, nullptr);
    // Switches array 1 on first. A state that took its empty set of attributes as a wish for no
    // arrays would turn it off, and the disable count would show it.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_COLOR);
    GLCallCounter counter({GLEntry::EnableVertexAttribArray, GLEntry::DisableVertexAttribArray,
                           GLEntry::VertexAttribPointer});

    // All disabled: the state cache's arrays stay as they were.
    state->apply(Mat4());
    EXPECT_EQ(counter.count(GLEntry::EnableVertexAttribArray), 0);
    EXPECT_EQ(counter.count(GLEntry::DisableVertexAttribArray), 0);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);

    static const GLfloat points[8] = {};
    // The pointer set below is to client memory. With a buffer bound, GL would take it as an
    // offset into that buffer, so the buffer has to be unbound first.
    GL::bindClientArrays();
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, points);
    int fed = 0;
    state->setVertexAttribCallback("a_normal", [&](VertexAttrib* attribute) {
        ++fed;
        EXPECT_EQ(attribute->name, "a_normal");
    });
    // One bit for each location: a_position at 0 and a_normal at 6 give 1 + 64 = 65.
    EXPECT_EQ(state->getVertexAttribsFlags(), (1u << 0) | (1u << 6));

    state->apply(Mat4());
    EXPECT_EQ(counter.count(GLEntry::EnableVertexAttribArray, 0), 1);
    EXPECT_EQ(counter.count(GLEntry::EnableVertexAttribArray, 6), 1);
    // Once the state has attributes of its own, its flags decide: 0 and 6 go on, and the colour
    // array enabled earlier goes off because bit 1 is not in 65.
    EXPECT_EQ(counter.count(GLEntry::DisableVertexAttribArray, 1), 1);
    EXPECT_EQ(counter.count(GLEntry::VertexAttribPointer, 0), 1);
    EXPECT_EQ(fed, 1);
}

// This state has no attribute set, so apply brings the program and its uniforms and leaves the
// arrays to the caller, who enables the position and points it at client memory before the draw.
TEST_F(GLProgramStateTest, DrawsThroughAStateWithClientArrays) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor");
    ASSERT_NE(state, nullptr);
    state->setUniformVec4("u_color", Vec4(0, 1, 0, 1));

    // Leave a buffer (and a vertex array object, when there are any) bound,
    // as other drawing code would.
    GLuint buffer = 0;
    gl().GenBuffers(1, &buffer);
    gl().BindBuffer(GL_ARRAY_BUFFER, buffer);
    GLuint vao = 0;
    if (Configuration::getInstance()->supportsShareableVAO()) {
        gl().GenVertexArraysOES(1, &vao);
        GL::bindVAO(vao);
    }

    static const GLfloat square[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl().ClearColor(0, 0, 0, 1);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    // One and zero make the source replace the target, so the pixel shows u_color unmixed.
    GL::blendFunc(GL_ONE, GL_ZERO);
    state->apply(Mat4());
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    GL::bindClientArrays();
    gl().VertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, square);
    gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixelAt(kWidth / 2, kHeight / 2), (test::RGBA{0, 255, 0, 255}));

    gl().DeleteBuffers(1, &buffer);
    if (vao) gl().DeleteVertexArraysOES(1, &vao);
}

TEST_F(GLProgramStateTest, NodeHoldsItsProgramState) {
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor");
    ASSERT_NE(shared, nullptr);
    GLProgram* other = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture");
    Node* node = Node::create();
    // create returns an autoreleased node, so the test takes a reference of its own; the release
    // near the end pairs with it.
    node->retain();
    EXPECT_EQ(node->getGLProgram(), nullptr);

    node->setGLProgramState(shared);
    EXPECT_EQ(shared->getReferenceCount(), 2u);
    node->setGLProgramState(shared);
    EXPECT_EQ(shared->getReferenceCount(), 2u) << "setting the held state again changes nothing";
    EXPECT_EQ(node->getGLProgram(), shared->getGLProgram());

    node->setGLProgram(shared->getGLProgram());
    EXPECT_EQ(node->getGLProgramState(), shared);

    node->setGLProgram(other);
    EXPECT_EQ(node->getGLProgramState(), GLProgramState::getOrCreateWithGLProgram(other));
    EXPECT_EQ(shared->getReferenceCount(), 1u);

    testing::internal::CaptureStdout();
    node->setGLProgram(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("null"), std::string::npos);
    EXPECT_EQ(node->getGLProgram(), other);

    GLProgramState* held = node->getGLProgramState();
    EXPECT_EQ(held->getReferenceCount(), 2u);
    node->release();
    // After release the pool still owes the node one. Clearing it destroys the node, and the count
    // of held falls from 2 to 1. held can still be read because the cache owns that last
    // reference.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(held->getReferenceCount(), 1u) << "the node gave its reference back";
}

}  // namespace
}  // namespace ge
