/*
 * Creates an off-screen texture that draws a part of the screen as if it were the whole window.
 */
#include "model/ScreenArea.h"

#include "director/Director.h"
#include "sprites/RenderTexture.h"

ge::RenderTexture* createScreenAreaTexture(const ge::Vec2& bottomLeft, const ge::Size& size) {
    ge::RenderTexture* texture =
        ge::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                  ge::Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!texture) return nullptr;
    texture->setKeepMatrix(true);
    const ge::Director* director = ge::Director::getInstance();
    const ge::Size window = director->getWinSize();
    const ge::Size pixels = director->getWinSizeInPixels();
    // Both rectangles span the whole window, in points and in pixels; the wanted area enters only
    // through its corner and the texture's size.
    texture->setVirtualViewport(bottomLeft, ge::Rect(0, 0, window.width, window.height),
                                ge::Rect(0, 0, pixels.width, pixels.height));
    return texture;
}
