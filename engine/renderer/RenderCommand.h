#pragma once
// A render command: a small record that a node fills in its draw and hands to
// the renderer. The renderer does not own commands; each node keeps its own
// as members and re-initialises them every frame. The renderer switches on the
// type code and calls the kind's own functions.
namespace ge {

class RenderCommand {
public:
    enum class Type : int {
        UNKNOWN = 0,
        QUAD = 1,
        CUSTOM = 2,
        BATCH = 3,
        GROUP = 4,
        MESH = 5,
        PRIMITIVE = 6,
        TRIANGLES = 7,
    };

    virtual ~RenderCommand();

    Type getType() const { return _type; }
    // The sort key inside a render queue; owners pass their global z order.
    float getGlobalOrder() const { return _globalOrder; }
    // A transparent command is drawn after all others, in descending global
    // order, with the depth test on.
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }

protected:
    RenderCommand() = default;
    RenderCommand(const RenderCommand&) = default;
    RenderCommand& operator=(const RenderCommand&) = default;

    Type _type = Type::UNKNOWN;
    float _globalOrder = 0.0f;
    bool _isTransparent = false;
};

}  // namespace ge
