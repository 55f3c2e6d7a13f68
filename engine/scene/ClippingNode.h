#pragma once
// Draws its own content and children only where a second node, the stencil,
// covers the screen, using one bit of the stencil buffer per nesting level.
// While the frame's commands run, the node saves the stencil state, clears
// its bit over the whole screen, draws the stencil into the bit only, draws
// the children with a stencil test on that bit and all outer bits, and
// restores the saved state. With an alpha threshold below 1 the stencil
// clips by the shape of its opaque texels instead of its rectangles.
//
// The stencil is retained but is not a child: it enters, leaves and is
// visited only through the clipping node. Without a stencil nothing sets the
// node's bit, so its content shows nowhere (everywhere when inverted).
//
// Nodes nested deeper than the stencil buffer has bits draw their content
// without their own clipping (still inside the outer ones); each such node
// logs it once.
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "scene/Node.h"
#include "scene/StencilLayer.h"

namespace ge {

class ClippingNode : public Node {
public:
    static ClippingNode* create();

    ~ClippingNode() override;

    bool init() override;
    virtual bool init(Node* stencil);
    // True with at least one child.
    virtual bool hasContent() const;

    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    // Stencil texels with alpha at or below it do not count; 1 counts every
    // drawn pixel.
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    // Children drawn only outside the stencil.
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // The stencil layer being drawn (-1 outside every clipping node's
    // commands), and the stencil bits of the GL surface (-1 until read).
    static int getCurrentStencilLayer() { return StencilLayer::getCurrentLayer(); }
    static int getStencilBits() { return StencilLayer::getStencilBits(); }

protected:
    ClippingNode();

    void onBeforeVisit();

    Node* _stencil = nullptr;
    float _alphaThreshold = 1.0f;
    bool _inverted = false;
    StencilLayer _stencilLayer{"ClippingNode"};

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

}  // namespace ge
