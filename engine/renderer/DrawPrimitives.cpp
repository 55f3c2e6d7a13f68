/*
 * Draws line strips with one shared shader program. drawPoly fetches the program through init()
 * when needed, sends the built-in uniforms and the colour, then reports one batch and its vertices
 * to the renderer. free() drops the program, and a later drawPoly fetches it again.
 */
#include "renderer/DrawPrimitives.h"

#include "base/Services.h"
#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {
namespace DrawPrimitives {

namespace {

bool s_initialized = false;
GLProgram* s_shader = nullptr;
GLint s_colorLocation = -1;
GLint s_pointSizeLocation = -1;
Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

void init() {
    if (s_initialized) return;
    s_shader = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    // s_initialized stays false here, so the next call tries again.
    if (s_shader == nullptr) return;
    s_shader->retain();
    s_colorLocation = s_shader->getUniformLocation("u_color");
    s_pointSizeLocation = s_shader->getUniformLocation("u_pointSize");
    s_initialized = true;
}

void free() {
    if (s_shader) s_shader->release();
    s_shader = nullptr;
    s_initialized = false;
}

void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon) {
    init();
    if (s_shader == nullptr || points == nullptr || numberOfPoints == 0) return;
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    s_shader->setUniformLocationWith4fv(s_colorLocation, &s_color.r, 1);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // The points are read straight from the caller's memory; with an array buffer bound, GL would
    // take the pointer as an offset into that buffer.
    GL::bindClientArrays();
    gl().VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, points);
    gl().DrawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, 0, GLsizei(numberOfPoints));
    if (Renderer* renderer = Services::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(numberOfPoints);
    }
}

}  // namespace DrawPrimitives
}  // namespace ge
