#pragma once
// A picture shown as a bad television signal: the texture is cut into 500
// horizontal bands whose ends drift sideways toward targets drawn at random
// every tenth frame, so the picture tears and settles again. The scene change
// shows the old screen's snapshot this way under the static. The bands are one
// triangle strip drawn in one call from client-side arrays.
#include <vector>

#include "math/Vec2.h"
#include "renderer/CustomCommand.h"
#include "scene/Node.h"
#include "sprites/TextureProtocol.h"

namespace ge {
class Sprite;
class Texture2D;
}  // namespace ge

class Signal : public ge::Node, public ge::TextureProtocol {
public:
    static constexpr int ROWS = 500;
    // Two vertices (left and right end) for each of the ROWS + 1 band edges.
    static constexpr int VERTEX_COUNT = 2 * (ROWS + 1);

    // The whole texture of the sprite, at the sprite's content size, anchor in
    // the middle; null when the node cannot be made.
    static Signal* create(ge::Sprite* sprite);
    ~Signal() override;

    void setBlendFunc(const ge::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const ge::BlendFunc& getBlendFunc() const override { return _blendFunc; }
    ge::Texture2D* getTexture() const override { return _texture; }
    // Retains the new texture, releases the old one.
    void setTexture(ge::Texture2D* texture) override;

    void onEnter() override;
    void onExit() override;
    // One step of the drift (the time step is not used).
    void update(float delta) override;
    void draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) override;

    // The strip's vertices, left and right end of each edge from the bottom up,
    // and the x each end moves toward.
    const std::vector<ge::Vec2>& getVertices() const { return _vertices; }
    const std::vector<float>& getTargets() const { return _targets; }
    int getFrameCount() const { return _frameCount; }

private:
    Signal() = default;
    bool initWithSprite(ge::Sprite* sprite);
    // New targets for every edge from the game's draws.
    void chooseTargets();
    void onDraw(const ge::Mat4& transform);

    std::vector<ge::Vec2> _vertices;
    std::vector<ge::Vec2> _texCoords;
    std::vector<ge::Color4B> _colors;
    std::vector<float> _targets;
    int _frameCount = 0;
    ge::Texture2D* _texture = nullptr;
    ge::BlendFunc _blendFunc = ge::BlendFunc::ALPHA_PREMULTIPLIED;
    ge::CustomCommand _drawCommand;
};
