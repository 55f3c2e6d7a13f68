/*
 * Shows a picture file in a box of the surface, turned clockwise by the view's rotation. The path
 * is resolved once at creation; each draw asks the texture cache for the texture and passes a
 * turned quad to drawSurfaceQuad.
 */
#include "platform/linux/PlatformImageView.h"

#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/linux/SurfaceQuad.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

// Returns a view even when the file is missing; its empty path then makes every draw return at
// once.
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

void PlatformImageView::drawInSurface(const Rect& box, int width, int height) {
    if (_path.empty()) return;
    Director* director = Director::getInstance();
    Texture2D* texture = director->getTextureCache() ? director->getTextureCache()->addImage(_path) : nullptr;
    if (!texture) return;

    // The picture's size before turning: its width lies along the box's
    // height at a quarter turn.
    const int quarters = static_cast<int>(std::lround(_rotation / 90.0f)) & 3;
    // For a 200x100 box at 90 degrees the unturned picture is 100x200, which covers the box
    // exactly once turned.
    const float w = quarters % 2 ? box.size.height : box.size.width;
    const float h = quarters % 2 ? box.size.width : box.size.height;
    const float radians = _rotation * 3.14159265f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
    SurfaceVertex vertices[4];
    const float corners[4][4] = {{-w / 2, -h / 2, 0, 0}, {-w / 2, h / 2, 0, 1}, {w / 2, -h / 2, 1, 0}, {w / 2, h / 2, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        // Clockwise on a screen whose y grows downwards.
        vertices[i] = {cx + corners[i][0] * c - corners[i][1] * s, cy + corners[i][0] * s + corners[i][1] * c,
                       corners[i][2] * texture->getMaxS(), corners[i][3] * texture->getMaxT()};
    }
    drawSurfaceQuad(texture->getName(), texture->hasPremultipliedAlpha(), vertices, width, height);
}

}  // namespace ge
