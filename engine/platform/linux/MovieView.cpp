/*
 * Draws a movie player's current picture into a box of the surface, or over the whole surface
 * while the player is fullscreen. A draw first brings the texture up to date, then sizes the
 * picture by the player's scaling mode and hands one textured quad to drawSurfaceQuad. The texture
 * is kept between draws and refilled when the player's picture serial differs from the one last
 * uploaded. Without a player or a decoded picture nothing is drawn.
 */
#include "platform/linux/MovieView.h"

#include <algorithm>

#include "platform/linux/MovieDecoder.h"
#include "platform/linux/MoviePlayer.h"
#include "platform/linux/SurfaceQuad.h"
#include "renderer/Texture2D.h"

namespace ge {

MovieView* MovieView::create(MoviePlayer* player) {
    auto* view = new MovieView(player);
    view->autorelease();
    return view;
}

MovieView::MovieView(MoviePlayer* player) : PlatformView(Rect()), _player(player) {}

MovieView::~MovieView() = default;

// True means that _player is set and _texture holds its current picture; drawInSurface uses both
// without a further check.
bool MovieView::upload() {
    const MoviePicture* picture = _player ? _player->currentPicture() : nullptr;
    if (!picture || picture->rgba.empty()) return false;
    if (_texture && _uploaded == _player->pictureSerial()) return true;
    const bool sameSize = _texture && _texture->getPixelsWide() == picture->width &&
                          _texture->getPixelsHigh() == picture->height;
    if (sameSize) {
        _texture->updateWithData(picture->rgba.data(), 0, 0, picture->width, picture->height);
    } else {
        auto* texture = new Texture2D();
        _texture = texture;
        // Gives up the reference that came with new, which leaves _texture as the owner.
        texture->release();
        if (!texture->initWithData(picture->rgba.data(), static_cast<ssize_t>(picture->rgba.size()),
                                   Texture2D::PixelFormat::RGBA8888, picture->width, picture->height,
                                   Size(static_cast<float>(picture->width), static_cast<float>(picture->height)))) {
            _texture = nullptr;
            return false;
        }
    }
    // Noted only once the pixels are in, so a failed upload is tried again at the next draw.
    _uploaded = _player->pictureSerial();
    ++_uploads;
    return true;
}

void MovieView::drawInSurface(const Rect& frameBox, int width, int height) {
    if (!upload()) return;
    const Rect box = _player->isFullscreen() ? Rect(0, 0, static_cast<float>(width), static_cast<float>(height))
                                             : frameBox;
    const float pw = static_cast<float>(_texture->getPixelsWide());
    const float ph = static_cast<float>(_texture->getPixelsHigh());
    if (box.size.width <= 0 || box.size.height <= 0 || pw <= 0 || ph <= 0) return;

    // The picture's size on the surface, centred in the box; a side larger
    // than the box shows its middle part only.
    float w = box.size.width, h = box.size.height;
    switch (_player->scalingMode()) {
        case MovieScalingMode::FILL:
            break;
        case MovieScalingMode::ASPECT_FIT:
        case MovieScalingMode::ASPECT_FILL: {
            // A 1920x1080 picture in a 1280x960 box has fit 0.667 and fill 0.889: ASPECT_FIT makes
            // it 1280x720, ASPECT_FILL about 1707x960.
            const float fit = std::min(box.size.width / pw, box.size.height / ph);
            const float fill = std::max(box.size.width / pw, box.size.height / ph);
            const float scale = _player->scalingMode() == MovieScalingMode::ASPECT_FIT ? fit : fill;
            w = pw * scale;
            h = ph * scale;
            break;
        }
        case MovieScalingMode::NONE:
            w = pw;
            h = ph;
            break;
    }
    const float shownW = std::min(w, box.size.width), shownH = std::min(h, box.size.height);
    const float x0 = box.origin.x + (box.size.width - shownW) / 2, y0 = box.origin.y + (box.size.height - shownH) / 2;
    // Cuts the same share off both sides. The ASPECT_FILL example shows 1280 of 1707 pixels, so s
    // runs from 0.125 to 0.875; a picture that fits runs from 0 to 1.
    const float s0 = (1 - shownW / w) / 2, t0 = (1 - shownH / h) / 2;
    const float s1 = 1 - s0, t1 = 1 - t0;
    // Rows run top first, as the surface's y does.
    const SurfaceVertex corners[4] = {{x0, y0, s0, t0},
                                      {x0, y0 + shownH, s0, t1},
                                      {x0 + shownW, y0, s1, t0},
                                      {x0 + shownW, y0 + shownH, s1, t1}};
    drawSurfaceQuad(_texture->getName(), false, corners, width, height);
}

}  // namespace ge
