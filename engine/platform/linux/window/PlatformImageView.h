#pragma once
// A view that shows a picture over the game, in place of the phone's image
// views: the shell's screen-corner overlays. Its frame is the box it covers
// on screen; a rotation (a multiple of 90 degrees, clockwise as the screen's
// y grows downwards) turns the picture about the box's centre, so at 90 and
// 270 degrees the picture's width runs along the box's height. The GL
// surface draws the views among its subviews over each frame, just before
// presenting it.
#include <string>

#include "platform/linux/window/PlatformView.h"

namespace ge {

class PlatformImageView : public PlatformView {
public:
    // Autoreleased. A picture that is not found is logged by name; the view
    // then shows nothing. The picture is loaded through the director's
    // texture cache when first drawn, in its file's own pixel format (a grey
    // and alpha file becomes an AI88 texture).
    static PlatformImageView* create(const std::string& imageFile, const Rect& frame);

    float getRotation() const { return _rotation; }
    void setRotation(float degrees) { _rotation = degrees; }
    bool hasImage() const { return !_path.empty(); }

    // Draws this view's picture, turned, into `box` (surface pixels, y
    // growing downwards) of a `width` x `height` surface.
    void drawInSurface(const Rect& box, int width, int height) override;
    bool drawsInSurface() const override { return true; }
    // Where the picture is not clear, once its texture is loaded.
    Rect drawnPart(const Rect& box) const override;
    // The picture, its texture's content once loaded, and the turn.
    uint64_t drawnContent() const override;

private:
    // Where the picture's point (u, v), from 0 to 1 across it, lands in `box`.
    Vec2 placed(const Rect& box, float u, float v) const;
    PlatformImageView(const std::string& path, const Rect& frame) : PlatformView(frame), _path(path) {}

    std::string _path;  // full path; empty when the picture was not found
    float _rotation = 0;
};

}  // namespace ge
