#include "platform/linux/window/SurfaceQuad.h"

#include "math/Mat4.h"
#include "gl/GLFunctions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace ge {

namespace {
// The renderer's vertex layout (3 floats, 4 bytes, 2 floats): a driver that
// builds its vertex stage per layout of the attributes then has one already.
struct QuadVertex {
    float x, y, z;
    unsigned char colour[4];
    float u, v;
};
}  // namespace

namespace {

void drawQuad(GLuint texture, bool premultiplied, bool blended, const SurfaceVertex (&corners)[4], int width,
              int height) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
    if (!texture || !program) return;
    QuadVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i] = {corners[i].x, corners[i].y, 0.0f, {255, 255, 255, 255}, corners[i].u, corners[i].v};
    }

    GLint viewport[4];
    gl().GetIntegerv(GL_VIEWPORT, viewport);
    gl().Viewport(0, 0, width, height);
    program->use();
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, static_cast<float>(width), static_cast<float>(height), 0, -1, 1, &projection);
    program->setUniformLocationWithMatrix4fv(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX),
                                             projection.m, 1);
    GL::bindTexture2D(texture);
    if (!blended) {
        GL::blendFunc(GL_ONE, GL_ZERO);
    } else {
        GL::blendFunc(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Straight alpha blends its colour by its alpha, but the surface's alpha
    // as a premultiplied picture's (A + dst (1 - A)): the surface stays as
    // opaque as under a premultiplied copy of the same picture.
    if (blended && !premultiplied) {
        gl().BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::bindClientArrays();
    const GLsizei stride = sizeof(QuadVertex);
    gl().VertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
    gl().VertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, vertices[0].colour);
    gl().VertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].u);
    gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (blended && !premultiplied) gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // as the state cache has it
    gl().Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace

void drawSurfaceQuad(GLuint texture, bool premultiplied, const SurfaceVertex (&corners)[4], int width, int height) {
    drawQuad(texture, premultiplied, true, corners, width, height);
}

void copySurfaceTexture(GLuint texture, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The texture's first row is the surface's bottom one.
    const SurfaceVertex corners[4] = {{0, 0, 0, 1}, {0, h, 0, 0}, {w, 0, 1, 1}, {w, h, 1, 0}};
    const GLboolean scissored = gl().IsEnabled(GL_SCISSOR_TEST);
    if (scissored) gl().Disable(GL_SCISSOR_TEST);
    drawQuad(texture, true, false, corners, width, height);
    if (scissored) gl().Enable(GL_SCISSOR_TEST);
}

}  // namespace ge
