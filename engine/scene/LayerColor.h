#pragma once
// A layer that draws a solid, blended rectangle of its content size through a
// custom render command. Each corner has its own colour (all equal here; the
// gradient layer colours them apart). The corners are multiplied by the
// node's model-view on the CPU, so the program only applies the projection.
#include <string>

#include "base/BlendProtocol.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"
#include "scene/Layer.h"

namespace ge {

class LayerColor : public Layer, public BlendProtocol {
public:
    // Transparent black over the window.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, float width, float height);
    // Of the window's size.
    static LayerColor* create(const Color4B& color);

    ~LayerColor() override;

    // "<LayerColor | Tag = %d>".
    std::string getDescription() const override;
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    // The corners in node space: (0, 0), (w, 0), (0, h), (w, h).
    const Vec2* getSquareVertices() const { return _squareVertices; }
    // The corner colours, components 0..1.
    const Color4F* getSquareColors() const { return _squareColors; }

protected:
    LayerColor();

    // Every corner takes the displayed colour and opacity.
    void updateColor() override;
    // Run by the renderer: the rectangle as a triangle strip.
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
};

}  // namespace ge
