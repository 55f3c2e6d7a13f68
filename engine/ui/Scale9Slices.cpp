// Scale9Sprite: cutting the region into nine slices and laying them out over
// the content size.
#include <algorithm>
#include <cmath>

#include "sprites/Sprite.h"
#include "ui/Scale9Sprite.h"

namespace ge::ui {

namespace {

// The part of r inside bounds; sides never below 0.
Rect clipTo(const Rect& r, const Rect& bounds) {
    const float x = std::max(r.origin.x, bounds.origin.x);
    const float y = std::max(r.origin.y, bounds.origin.y);
    const float right = std::min(r.origin.x + r.size.width, bounds.origin.x + bounds.size.width);
    const float bottom = std::min(r.origin.y + r.size.height, bounds.origin.y + bounds.size.height);
    return Rect(x, y, std::max(0.0f, right - x), std::max(0.0f, bottom - y));
}

}  // namespace

void Scale9Sprite::createSlicedSprites() {
    const float w = _originalSize.width;
    const float h = _originalSize.height;
    const Rect& rect = _spriteRect;
    const bool rotated = _spriteFrameRotated;

    // Where the trimmed pixels start inside the untrimmed frame.
    const Vec2 trim(std::ceil(_offset.x + (w - rect.size.width) * 0.5f),
                    std::ceil(_offset.y + (h - rect.size.height) * 0.5f));

    if (_capInsetsInternal.equals(Rect::ZERO)) _capInsetsInternal = Rect(w / 3, h / 3, w / 3, h / 3);
    // Insets reaching past the frame are clamped into it, so no slice gets a
    // negative side.
    const float left = std::clamp(_capInsetsInternal.origin.x, 0.0f, std::max(w, 0.0f));
    const float centreW = std::clamp(_capInsetsInternal.size.width, 0.0f, std::max(w - left, 0.0f));
    const float top = std::clamp(_capInsetsInternal.origin.y, 0.0f, std::max(h, 0.0f));
    const float centreH = std::clamp(_capInsetsInternal.size.height, 0.0f, std::max(h - top, 0.0f));
    _capInsetsInternal = Rect(left, top, centreW, centreH);
    const float rightW = w - (left + centreW);
    const float bottomH = h - (top + centreH);

    // The frame's place in the texture, the trimmed part counted in.
    const Rect frame = rotated ? Rect(rect.origin.x - trim.y, rect.origin.y - trim.x, w, h)
                               : Rect(rect.origin.x - trim.x, rect.origin.y - trim.y, w, h);
    // Regions measured from the frame's top-left, y downwards, to texture
    // rects; a rotated frame is turned a quarter about the frame.
    auto toTexture = [&](const Rect& r) {
        if (rotated) {
            return Rect(frame.origin.x + frame.size.height - r.origin.y - r.size.height, frame.origin.y + r.origin.x,
                        r.size.width, r.size.height);
        }
        return Rect(frame.origin.x + r.origin.x, frame.origin.y + r.origin.y, r.size.width, r.size.height);
    };
    const Rect trimmed(trim.x, trim.y, rect.size.width, rect.size.height);

    struct Region {
        Sprite** slice;
        Rect area;
    };
    // In the order the slices are made, the centre first.
    const Region regions[] = {
        {&_centre, Rect(left, top, centreW, centreH)},
        {&_top, Rect(left, 0, centreW, top)},
        {&_bottom, Rect(left, top + centreH, centreW, bottomH)},
        {&_left, Rect(0, top, left, centreH)},
        {&_right, Rect(left + centreW, top, rightW, centreH)},
        {&_topLeft, Rect(0, 0, left, top)},
        {&_topRight, Rect(left + centreW, 0, rightW, top)},
        {&_bottomLeft, Rect(0, top + centreH, left, bottomH)},
        {&_bottomRight, Rect(left + centreW, top + centreH, rightW, bottomH)},
    };

    _topLeftSize = Size(left, top);
    _centreSize = Size(centreW, centreH);
    _bottomRightSize = Size(rightW, bottomH);

    // How far the drawn centre's middle lies from the inset's middle; a
    // rotated region lies turned a quarter in the texture.
    const Rect c = toTexture(clipTo(regions[0].area, trimmed));
    const Rect u = toTexture(regions[0].area);
    _centreOffset = rotated ? Vec2((c.origin.y + c.size.width / 2) - (u.origin.y + u.size.width / 2),
                                   (c.origin.x + c.size.height / 2) - (u.origin.x + u.size.height / 2))
                            : Vec2((c.origin.x + c.size.width / 2) - (u.origin.x + u.size.width / 2),
                                   (u.origin.y + u.size.height / 2) - (c.origin.y + c.size.height / 2));

    Texture2D* texture = _scale9Image->getTexture();
    for (const Region& region : regions) {
        const Rect area = toTexture(clipTo(region.area, trimmed));
        if (area.size.width <= 0.0f || area.size.height <= 0.0f) continue;
        Sprite* slice = Sprite::createWithTexture(texture, area, rotated);
        if (!slice) continue;
        slice->retain();
        *region.slice = slice;
        addProtectedChild(slice, slice->getLocalZOrder(), slice->getTag());
    }
}

void Scale9Sprite::updatePositions() {
    const Size& size = _contentSize;
    // A centre of no width or height has nothing to stretch: scale 0.
    const float sx = _centreSize.width > 0.0f
                         ? (size.width - _topLeftSize.width - _bottomRightSize.width) / _centreSize.width
                         : 0.0f;
    const float sy = _centreSize.height > 0.0f
                         ? (size.height - _topLeftSize.height - _bottomRightSize.height) / _centreSize.height
                         : 0.0f;

    const float left = _topLeftSize.width;
    const float bottom = _bottomRightSize.height;
    const float centreW = _centreSize.width * sx;
    const float centreH = _centreSize.height * sy;
    const Vec2 shift(sx * _centreOffset.x, sy * _centreOffset.y);

    auto place = [](Sprite* slice, const Vec2& anchor, const Vec2& position, float scaleX, float scaleY) {
        if (!slice) return;
        slice->setAnchorPoint(anchor);
        slice->setPosition(position);
        slice->setScale(scaleX, scaleY);
    };
    place(_bottomLeft, Vec2(1, 1), Vec2(left, bottom), 1, 1);
    place(_bottomRight, Vec2(0, 1), Vec2(left + centreW, bottom), 1, 1);
    place(_topLeft, Vec2(1, 0), Vec2(left, bottom + centreH), 1, 1);
    place(_topRight, Vec2(0, 0), Vec2(left + centreW, bottom + centreH), 1, 1);
    place(_left, Vec2(1, 0.5f), Vec2(left, bottom + centreH / 2 + shift.y), 1, sy);
    place(_right, Vec2(0, 0.5f), Vec2(left + centreW, bottom + centreH / 2 + shift.y), 1, sy);
    place(_top, Vec2(0.5f, 0), Vec2(left + centreW / 2 + shift.x, bottom + centreH), sx, 1);
    place(_bottom, Vec2(0.5f, 1), Vec2(left + centreW / 2 + shift.x, bottom), sx, 1);
    place(_centre, Vec2(0.5f, 0.5f), Vec2(left + centreW / 2 + shift.x, bottom + centreH / 2 + shift.y), sx, sy);
}

}  // namespace ge::ui
