#pragma once
// A colour layer whose four corners are coloured along a direction from a
// start colour (the node's own colour) to an end colour, each with its own
// opacity, both scaled by the node's displayed opacity.
#include <string>

#include "base/Types.h"
#include "math/Vec2.h"
#include "scene/LayerColor.h"

namespace ge {

class LayerGradient : public LayerColor {
public:
    // Opaque black to opaque black.
    static LayerGradient* create();
    // Along (0, -1): the start colour at the top, the end colour at the bottom.
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& along);

    ~LayerGradient() override;

    // "<LayerGradient | Tag = %d>".
    std::string getDescription() const override;
    bool init() override;
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& along);
    using LayerColor::initWithColor;

    // Recolours through the node's colour.
    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setVector(const Vec2& along);
    const Vec2& getVector() const { return _alongVector; }

    GLubyte getStartOpacity() const { return _startOpacity; }
    GLubyte getEndOpacity() const { return _endOpacity; }
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient();

    void updateColor() override;

    Color3B _endColor;
    GLubyte _startOpacity = 255;
    GLubyte _endOpacity = 255;
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    bool _compressedInterpolation = true;
};

}  // namespace ge
