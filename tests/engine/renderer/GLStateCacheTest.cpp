// The GL state cache skips redundant changes (counted at the GL table) and
// leaves GL in the state it claims; invalidateStateCache makes it ask again.
#include <gtest/gtest.h>

#include "GLStateTestSupport.h"
#include "gl/GLFunctions.h"
#include "renderer/GLStateCache.h"

namespace ge {
namespace {

using GLStateCacheTest = test::GLStateTest;

// Drives the GL state functions and checks each result from two sides: GLCallCounter tells how
// many calls reached the GL table, and queries to GL itself tell what state it is in. The fixture
// invalidates the cache before each test, so the first change a test asks for is expected to go
// through. Where preparation makes calls of a counted kind, the counter is created or reset after
// them, so that the numbers cover only the step under test.
GLuint newTexture() {
    GLuint name = 0;
    gl().GenTextures(1, &name);
    return name;
}

TEST_F(GLStateCacheTest, ProgramChangesOnlyWhenDifferentAndAfterInvalidateOrDelete) {
    const GLuint a = gl().CreateProgram();
    const GLuint b = gl().CreateProgram();
    GLCallCounter counter({GLEntry::UseProgram, GLEntry::DeleteProgram});

    GL::useProgram(a);
    GL::useProgram(a);
    EXPECT_EQ(counter.count(GLEntry::UseProgram), 1);
    GL::useProgram(b);
    EXPECT_EQ(counter.count(GLEntry::UseProgram), 2);

    GL::invalidateStateCache();
    // GL still has b current, but the cache can no longer know that, so the same name is sent
    // again and the count goes from 2 to 3.
    GL::useProgram(b);
    EXPECT_EQ(counter.count(GLEntry::UseProgram), 3);

    // Deleting another program keeps b current; deleting b forgets it.
    GL::deleteProgram(a);
    GL::useProgram(b);
    EXPECT_EQ(counter.count(GLEntry::UseProgram), 3);
    GL::deleteProgram(b);
    // GL only flags a program for deletion while it is current, so b can still be used here. The
    // count rises by exactly one, which also shows that deleteProgram makes no UseProgram call of
    // its own.
    GL::useProgram(b);
    EXPECT_EQ(counter.count(GLEntry::UseProgram), 4);
    EXPECT_EQ(counter.count(GLEntry::DeleteProgram), 2);
}

TEST_F(GLStateCacheTest, BlendFunctionSkipsRepeatsAndDisablesForOneZero) {
    GLCallCounter counter({GLEntry::Enable, GLEntry::Disable, GLEntry::BlendFunc});

    // One times the source plus zero times the destination is the source itself, so switching
    // blending off gives the same pixels and no BlendFunc call is needed.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(counter.count(GLEntry::Disable, GL_BLEND), 1);
    EXPECT_EQ(counter.count(GLEntry::BlendFunc), 0);
    EXPECT_FALSE(gl().IsEnabled(GL_BLEND));

    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(counter.count(GLEntry::Enable, GL_BLEND), 1);
    EXPECT_EQ(counter.count(GLEntry::BlendFunc), 1);
    EXPECT_TRUE(gl().IsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(counter.count(GLEntry::BlendFunc), 2);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);

    GL::invalidateStateCache();
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Enable goes out with every changed function, even when blending is already on: once for the
    // first pair, once for GL_SRC_ALPHA and once after invalidating.
    EXPECT_EQ(counter.count(GLEntry::Enable, GL_BLEND), 3);
    EXPECT_EQ(counter.count(GLEntry::BlendFunc), 3);
}

TEST_F(GLStateCacheTest, TexturesAreRememberedPerUnit) {
    const GLuint five = newTexture();
    GLCallCounter counter({GLEntry::BindTexture, GLEntry::ActiveTexture});

    GL::bindTexture2D(five);
    GL::bindTexture2DN(1, five);
    EXPECT_EQ(counter.count(GLEntry::ActiveTexture, GL_TEXTURE0), 1);
    EXPECT_EQ(counter.count(GLEntry::ActiveTexture, GL_TEXTURE1), 1);
    EXPECT_EQ(counter.count(GLEntry::BindTexture), 2);

    // Unit 0 already holds it: nothing at all, the active unit stays 1.
    GL::bindTexture2D(five);
    EXPECT_EQ(counter.count(GLEntry::BindTexture), 2);
    EXPECT_EQ(counter.count(GLEntry::ActiveTexture), 2);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    // GL answers for the active unit, which is 1 here, so this reads the binding made by
    // bindTexture2DN.
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(five));

    GL::invalidateStateCache();
    GL::bindTexture2DN(1, five);
    EXPECT_EQ(counter.count(GLEntry::BindTexture), 3);
    EXPECT_EQ(counter.count(GLEntry::ActiveTexture), 2) << "the active unit is not forgotten";
}

TEST_F(GLStateCacheTest, DeletedTextureIsForgottenOnEveryUnit) {
    const GLuint texture = newTexture();
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(3, texture);
    GL::deleteTexture(texture);
    EXPECT_FALSE(gl().IsTexture(texture));

    GLCallCounter counter({GLEntry::BindTexture});
    // GL may hand a deleted name out again. A unit that still remembered it would skip the bind of
    // the new texture, so both units must send theirs.
    GL::bindTexture2DN(3, texture);
    GL::bindTexture2DN(0, texture);
    EXPECT_EQ(counter.count(GLEntry::BindTexture), 2);
}

TEST_F(GLStateCacheTest, VertexAttribsChangeOnlyTheDifferingArrays) {
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GLCallCounter counter({GLEntry::EnableVertexAttribArray, GLEntry::DisableVertexAttribArray});

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    EXPECT_EQ(counter.count(GLEntry::DisableVertexAttribArray), 1);
    // The second argument narrows the count to calls for that index: dropping the texture
    // coordinates turns off array 2 and nothing else.
    EXPECT_EQ(counter.count(GLEntry::DisableVertexAttribArray, 2), 1);
    EXPECT_EQ(counter.count(GLEntry::EnableVertexAttribArray), 0);

    for (GLuint index : {0u, 1u, 2u}) {
        // Starts at -1 so that a query that writes nothing matches neither GL_TRUE nor GL_FALSE.
        GLint enabled = -1;
        gl().GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, index < 2 ? GL_TRUE : GL_FALSE) << "attribute " << index;
    }

    // After invalidating, the cache believes every array is off.
    GL::invalidateStateCache();
    counter.reset();
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // Arrays 0 and 1 are still on in GL; enabling them again is harmless, and both calls are made.
    EXPECT_EQ(counter.count(GLEntry::EnableVertexAttribArray), 2);
}

TEST_F(GLStateCacheTest, ClientArraysNeedNoVertexArrayObjectAndNoArrayBuffer) {
    GLuint buffer = 0;
    gl().GenBuffers(1, &buffer);
    // Bound directly at the GL table, so bindClientArrays has a real binding to clear.
    gl().BindBuffer(GL_ARRAY_BUFFER, buffer);
    GLuint vao = 0;
    const bool vaos = Configuration::getInstance()->supportsShareableVAO();
    if (vaos) {
        gl().GenVertexArraysOES(1, &vao);
        GLCallCounter counter({GLEntry::BindVertexArrayOES});
        GL::bindVAO(vao);
        GL::bindVAO(vao);
        EXPECT_EQ(counter.count(GLEntry::BindVertexArrayOES), 1);
        EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), static_cast<GLint>(vao));
    }

    GL::bindClientArrays();
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    if (vaos) {
        EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0);
    }

    // A pointer into client memory is now accepted.
    static const GLfloat points[] = {0, 0, 1, 0, 0, 1};
    // With a buffer still bound, GL would take the pointer as an offset into that buffer instead
    // of an address.
    gl().VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, points);
    EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));

    gl().DeleteBuffers(1, &buffer);
    if (vaos) gl().DeleteVertexArraysOES(1, &vao);
}

TEST_F(GLStateCacheTest, CallCounterGivesTheDriverEntriesBack) {
    auto* const driverEntry = gl().UseProgram;
    {
        GLCallCounter counter({GLEntry::UseProgram});
        EXPECT_NE(gl().UseProgram, driverEntry);
        GLCallCounter second({GLEntry::UseProgram});  // refused: one at a time
        gl().UseProgram(0);
        EXPECT_EQ(counter.count(GLEntry::UseProgram), 1);
        EXPECT_EQ(second.count(GLEntry::UseProgram), 0);
    }
    // Checked after both counters are gone, so the refused one must not disturb the entry either.
    EXPECT_EQ(gl().UseProgram, driverEntry);
}

}  // namespace
}  // namespace ge
