/*
 * Colours the four corners of a colour layer by how far each lies along a direction, and leaves
 * drawing to the base class. Initialisation stores the end colour, opacities and vector first,
 * then calls the base, whose virtual updateColor() call comes back here. Later changes of the end
 * colour or vector recompute the corners the same way.
 */
#include "scene/LayerGradient.h"

#include <cmath>

#include "base/StringUtils.h"
#include "base/Services.h"

namespace ge {

LayerGradient* LayerGradient::create() {
    auto* layer = new LayerGradient();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& along) {
    auto* layer = new LayerGradient();
    if (!layer->initWithColor(start, end, along)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerGradient::LayerGradient() = default;

LayerGradient::~LayerGradient() = default;

std::string LayerGradient::getDescription() const {
    return StringUtils::format("<LayerGradient | Tag = %d>", getTag());
}

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& along) {
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = along;
    _compressedInterpolation = true;
    // The start alpha is already in _startOpacity, so the node's opacity begins at 255. Passing
    // 128 here as well would apply it twice and give about 64.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setStartColor(const Color3B& color) { setColor(color); }

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}

void LayerGradient::setVector(const Vec2& along) {
    _alongVector = along;
    updateColor();
}

void LayerGradient::updateColor() {
    // Gives each corner the displayed colour, which remains the result when the vector is zero.
    LayerColor::updateColor();

    const float h = std::sqrt(_alongVector.x * _alongVector.x + _alongVector.y * _alongVector.y);
    if (h == 0.0f) return;

    constexpr float c = 1.4142135f;  // sqrt(2)
    // Only the direction counts: (0, -5) acts like (0, -1). For a unit vector |ux| + |uy| is at
    // most sqrt(2), which keeps the weights below within 0..1.
    float ux = _alongVector.x / h;
    float uy = _alongVector.y / h;
    if (_compressedInterpolation) {
        // A diagonal keeps its length, an axis grows to sqrt(2): the corners
        // reach the full start and end colours.
        const float stretch = c / (std::fabs(ux) + std::fabs(uy));
        ux *= stretch;
        uy *= stretch;
    }

    const float opacityFactor = _displayedOpacity / 255.0f;
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                    _displayedColor.b / 255.0f, _startOpacity * opacityFactor / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                    _endOpacity * opacityFactor / 255.0f);

    // Weight of the start colour at each corner: (0, 0), (w, 0), (0, h), (w, h).
    const float weights[4] = {(c + ux + uy) / (2.0f * c), (c - ux + uy) / (2.0f * c),
                              (c + ux - uy) / (2.0f * c), (c - ux - uy) / (2.0f * c)};
    // For (0, -1), uy is stretched to -1.414, so the bottom corners weigh 0 and the top ones 1.
    // For (1, 1) the weights are 1, 0.5, 0.5 and 0. Without the stretch, (0, -1) would give only
    // about 0.15 and 0.85.
    for (int i = 0; i < 4; ++i) {
        const float w = weights[i];
        _squareColors[i] = Color4F(E.r + (S.r - E.r) * w, E.g + (S.g - E.g) * w,
                                   E.b + (S.b - E.b) * w, E.a + (S.a - E.a) * w);
    }
}

}  // namespace ge
