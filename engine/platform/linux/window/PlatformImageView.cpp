#include "platform/linux/window/PlatformImageView.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "base/Services.h"
#include "files/FileUtils.h"
#include "platform/linux/window/SurfaceQuad.h"
#include "renderer/DrawHash.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/TextureContent.h"

namespace ge {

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

// The picture's size before turning: its width lies along the box's height
// at a quarter turn. Its point (u, v) lies at (-w / 2 + u w, -h / 2 + v h)
// from the box's centre, turned.
Vec2 PlatformImageView::placed(const Rect& box, float u, float v) const {
    const int quarters = static_cast<int>(std::lround(_rotation / 90.0f)) & 3;
    const float w = quarters % 2 ? box.size.height : box.size.width;
    const float h = quarters % 2 ? box.size.width : box.size.height;
    const float radians = _rotation * 3.14159265f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
    const float lx = -w / 2 + u * w, ly = -h / 2 + v * h;
    return Vec2(cx + lx * c - ly * s, cy + lx * s + ly * c);
}

void PlatformImageView::drawInSurface(const Rect& box, int width, int height) {
    if (_path.empty()) return;
    TextureCache* cache = Services::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->getTextureForKey(_path) : nullptr;
    if (!texture && cache) {
        // The picture is shown as its file holds it (a grey one stays two
        // bytes a texel): the default format of the game's textures is for
        // the scene's pictures, not for the views over it.
        const Texture2D::DefaultAlphaPixelFormatScope own(Texture2D::PixelFormat::AUTO);
        texture = cache->addImage(_path);
    }
    if (!texture) return;

    SurfaceVertex vertices[4];
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // clockwise on a screen whose y grows downwards
    for (int i = 0; i < 4; ++i) {
        const Vec2 at = placed(box, corners[i][0], corners[i][1]);
        vertices[i] = {at.x, at.y, corners[i][0] * texture->getMaxS(), corners[i][1] * texture->getMaxT()};
    }
    drawSurfaceQuad(texture->getName(), texture->hasPremultipliedAlpha(), vertices, width, height);
}

uint64_t PlatformImageView::drawnContent() const {
    uint64_t key = hashBytes(_path.data(), _path.size(), 0x1d7a6eu);
    key = hashBytes(&_rotation, sizeof _rotation, key);
    Services* services = Services::getInstance();
    Texture2D* texture = services->getTextureCache() ? services->getTextureCache()->getTextureForKey(_path) : nullptr;
    if (texture) {
        key = hashMix(key, texture->getName());
        key = hashMix(key, textureContentGeneration(texture->getName()));
    }
    return key;
}

Rect PlatformImageView::drawnPart(const Rect& box) const {
    if (_path.empty()) return Rect();
    Services* services = Services::getInstance();
    Texture2D* texture = services->getTextureCache() ? services->getTextureCache()->getTextureForKey(_path) : nullptr;
    const TextureCoverage* coverage = texture ? textureCoverage(texture->getName()) : nullptr;
    int texels[4];
    if (!coverage) return box;
    if (!coverage->unclearBox(0, 0, coverage->width, coverage->height, texels)) return Rect();
    // The texel box's corners placed as the picture's are, with a pixel more
    // each side for the filter's reach.
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (int tx : {texels[0], texels[2]}) {
        for (int ty : {texels[1], texels[3]}) {
            const Vec2 at = placed(box, static_cast<float>(tx) / static_cast<float>(coverage->width),
                                   static_cast<float>(ty) / static_cast<float>(coverage->height));
            x0 = first ? at.x : std::min(x0, at.x);
            x1 = first ? at.x : std::max(x1, at.x);
            y0 = first ? at.y : std::min(y0, at.y);
            y1 = first ? at.y : std::max(y1, at.y);
            first = false;
        }
    }
    const bool turned = (static_cast<int>(std::lround(_rotation / 90.0f)) & 1) != 0;
    const float w = turned ? box.size.height : box.size.width, h = turned ? box.size.width : box.size.height;
    const float scaleX = w / static_cast<float>(coverage->width), scaleY = h / static_cast<float>(coverage->height);
    const float margin = 2.0f * std::max({1.0f, scaleX, scaleY});
    return Rect(x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin);
}

}  // namespace ge
