/*
 * Draws the player's current picture as a textured quad, uploading it first if its serial differs
 * from the one last uploaded. The upload is part of the draw, so pictures that come and go between
 * two draws never reach the texture. The player pointer is null once the player is gone; upload
 * then returns false, which ends the draw before the pointer is used again.
 */
#include "platform/linux/movie/MovieView.h"

#include <algorithm>

#include "platform/linux/movie/MovieDecoder.h"
#include "platform/linux/movie/MoviePlayer.h"
#include "platform/linux/window/SurfaceQuad.h"
#include "renderer/Texture2D.h"

namespace ge {

MovieView* MovieView::create(MoviePlayer* player) {
    auto* view = new MovieView(player);
    view->autorelease();
    return view;
}

MovieView::MovieView(MoviePlayer* player) : PlatformView(Rect()), _player(player) {}

MovieView::~MovieView() = default;

bool MovieView::upload() {
    const MoviePicture* picture = _player ? _player->currentPicture() : nullptr;
    if (!picture || picture->rgba.empty()) return false;
    // _texture is tested too, because a failed upload clears it and the next draw has to try
    // again.
    if (_texture && _uploaded == _player->pictureSerial()) return true;
    const bool sameSize = _texture && _texture->getPixelsWide() == picture->width &&
                          _texture->getPixelsHigh() == picture->height;
    if (sameSize) {
        _texture->updateWithData(picture->rgba.data(), 0, 0, picture->width, picture->height);
    } else {
        auto* texture = new Texture2D();
        _texture = texture;
        // _texture holds its own reference by now; this gives up the one from `new`, so the
        // texture goes with the view.
        texture->release();
        if (!texture->initWithData(picture->rgba.data(), static_cast<ssize_t>(picture->rgba.size()),
                                   Texture2D::PixelFormat::RGBA8888, picture->width, picture->height,
                                   Size(static_cast<float>(picture->width), static_cast<float>(picture->height)))) {
            _texture = nullptr;
            return false;
        }
    }
    _uploaded = _player->pictureSerial();
    ++_uploads;
    return true;
}

Rect MovieView::surfaceBox(const Rect& box, int width, int height) const {
    return _player && _player->isFullscreen() ? Rect(0, 0, static_cast<float>(width), static_cast<float>(height))
                                              : box;
}

void MovieView::drawInSurface(const Rect& frameBox, int width, int height) {
    if (!upload()) return;
    const Rect box = surfaceBox(frameBox, width, height);
    const float pw = static_cast<float>(_texture->getPixelsWide());
    const float ph = static_cast<float>(_texture->getPixelsHigh());
    if (box.size.width <= 0 || box.size.height <= 0 || pw <= 0 || ph <= 0) return;

    // The picture's size on the surface, centred in the box.
    float w = box.size.width, h = box.size.height;
    if (_player->scalingMode() == MovieScalingMode::ASPECT_FIT) {
        // The smaller ratio makes the whole picture fit: 1280x720 in a box of 800x600 gives
        // min(0.625, 0.833), so 800x450, and the centring below leaves 75 above and below.
        const float scale = std::min(box.size.width / pw, box.size.height / ph);
        w = pw * scale;
        h = ph * scale;
    }
    const float x0 = box.origin.x + (box.size.width - w) / 2, y0 = box.origin.y + (box.size.height - h) / 2;
    // Rows run top first, as the surface's y does.
    const float s = _texture->getMaxS(), t = _texture->getMaxT();
    const SurfaceVertex corners[4] = {{x0, y0, 0, 0}, {x0, y0 + h, 0, t}, {x0 + w, y0, s, 0}, {x0 + w, y0 + h, s, t}};
    drawSurfaceQuad(_texture->getName(), false, corners, width, height);
}

}  // namespace ge
