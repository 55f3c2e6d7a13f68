#include "platform/linux/PlatformImageView.h"

#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

struct OverlayVertex {
    float x, y;
    unsigned char colour[4];
    float u, v;
};

void drawTree(PlatformView* view, const Vec2& origin, float scale, int width, int height) {
    for (PlatformView* child : view->getSubviews()) {
        const Rect& frame = child->getFrame();
        const Vec2 at(origin.x + frame.origin.x, origin.y + frame.origin.y);
        if (auto* image = dynamic_cast<PlatformImageView*>(child)) {
            const Rect box(at.x * scale, at.y * scale, frame.size.width * scale, frame.size.height * scale);
            image->drawInSurface(box, width, height);
        }
        drawTree(child, at, scale, width, height);
    }
}

}  // namespace

PlatformImageView* PlatformImageView::create(const std::string& imageFile, const Rect& frame) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files ? files->fullPathForFilename(imageFile) : std::string();
    if (!files || !files->isFileExist(path)) {
        log("PlatformImageView: the picture %s is missing; the view shows nothing", imageFile.c_str());
        path.clear();
    }
    auto* view = new PlatformImageView(path, frame);
    view->autorelease();
    return view;
}

void PlatformImageView::drawImageViews(PlatformView* root, float scale, int width, int height) {
    if (root && width > 0 && height > 0) drawTree(root, Vec2(0, 0), scale, width, height);
}

void PlatformImageView::drawInSurface(const Rect& box, int width, int height) const {
    if (_path.empty()) return;
    Director* director = Director::getInstance();
    Texture2D* texture = director->getTextureCache() ? director->getTextureCache()->addImage(_path) : nullptr;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
    if (!texture || !program) return;

    // The picture's size before turning: its width lies along the box's
    // height at a quarter turn.
    const int quarters = static_cast<int>(std::lround(_rotation / 90.0f)) & 3;
    const float w = quarters % 2 ? box.size.height : box.size.width;
    const float h = quarters % 2 ? box.size.width : box.size.height;
    const float radians = _rotation * 3.14159265f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
    OverlayVertex vertices[4];
    const float corners[4][4] = {{-w / 2, -h / 2, 0, 0}, {-w / 2, h / 2, 0, 1}, {w / 2, -h / 2, 1, 0}, {w / 2, h / 2, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        // Clockwise on a screen whose y grows downwards.
        vertices[i] = {cx + corners[i][0] * c - corners[i][1] * s,
                       cy + corners[i][0] * s + corners[i][1] * c,
                       {255, 255, 255, 255},
                       corners[i][2] * texture->getMaxS(),
                       corners[i][3] * texture->getMaxT()};
    }

    GLint viewport[4];
    gl().GetIntegerv(GL_VIEWPORT, viewport);
    gl().Viewport(0, 0, width, height);
    program->use();
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, static_cast<float>(width), static_cast<float>(height), 0, -1, 1, &projection);
    program->setUniformLocationWithMatrix4fv(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX),
                                             projection.m, 1);
    GL::bindTexture2D(texture->getName());
    GL::blendFunc(texture->hasPremultipliedAlpha() ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::bindClientArrays();
    const GLsizei stride = sizeof(OverlayVertex);
    gl().VertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
    gl().VertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, vertices[0].colour);
    gl().VertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].u);
    gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl().Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace ge
