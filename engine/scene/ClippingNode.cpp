/*
 * Queues a bracketed sequence of render commands that limits a node's content to the area of its
 * stencil. A visit adds the begin step, the stencil's own commands, the switch to testing, the
 * content and the restoring step, all inside one group. The stencil work itself is done by the
 * stencil layer when the renderer runs these callbacks, not during the visit. The commands are
 * members handed over by address, so the node must stay alive until they have run.
 */
#include "scene/ClippingNode.h"

#include "actions/ActionManager.h"
#include "base/Services.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {

void setProgramRecursively(Node* node, GLProgram* program) {
    node->setGLProgram(program);
    for (Node* child : node->getChildren()) setProgramRecursively(child, program);
}

}  // namespace

ClippingNode* ClippingNode::create() {
    auto* node = new ClippingNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ClippingNode::ClippingNode() {
    // The callbacks never change, so they are bound once here, and each visit merely initialises
    // the commands again with the current global z order.
    _beforeVisitCmd.func = [this]() { onBeforeVisit(); };
    _afterDrawStencilCmd.func = [this]() { _stencilLayer.afterDrawStencil(); };
    _afterVisitCmd.func = [this]() { _stencilLayer.end(); };
}

ClippingNode::~ClippingNode() {
    if (_stencil) {
        _stencil->stopAllActions();
        _stencil->release();
        _stencil = nullptr;
    }
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    _alphaThreshold = 1.0f;
    _inverted = false;
    StencilLayer::readStencilBits();
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    // Retaining the new stencil before releasing the old one keeps it alive when both are the same
    // node.
    if (stencil) stencil->retain();
    if (_stencil) _stencil->release();
    _stencil = stencil;
}

bool ClippingNode::hasContent() const { return !_children.empty(); }

// ---- life cycle: the stencil follows the node ------------------------------

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // On the way out the stencil goes first and the node second, the reverse of the order on
    // entering.
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

// ---- visit -----------------------------------------------------------------

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returns before anything is pushed, so the matrix stack and the group stay balanced. A node
    // without children does not visit its stencil either.
    if (!_visible || !hasContent()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Services* services = Services::getInstance();
    services->pushMatrix(Services::MatrixStackType::MODELVIEW);
    services->loadMatrix(Services::MatrixStackType::MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // Until popGroup, added commands go to this group's queue, which keeps the stencil steps and
    // the clipped content together.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmd);

    if (_stencil) {
        if (_alphaThreshold < 1.0f) {
            // The threshold itself is sent when this node's commands run, so
            // that clipping nodes with different thresholds keep their own.
            GLProgram* program =
                GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
            if (program) setProgramRecursively(_stencil, program);
        }
        _stencil->visit(renderer, _modelViewTransform, flags);
    }

    _afterDrawStencilCmd.init(_globalZOrder);
    renderer->addCommand(&_afterDrawStencilCmd);

    // Camera visibility gates only this node's own draw; the children are visited regardless.
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        std::ptrdiff_t i = 0;
        // Children with a negative local z order go behind the node's own content. With sorted
        // orders -1, 0 and 3 the loop stops at index 1, the node draws, and the second loop visits
        // 0 and 3.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child || child->getLocalZOrder() >= 0) break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    _afterVisitCmd.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    services->popMatrix(Services::MatrixStackType::MODELVIEW);
}

// ---- the three stencil steps, run by the renderer --------------------------

void ClippingNode::onBeforeVisit() {
    // begin has to come first, because the check for nesting beyond the available bits depends on
    // it. The threshold uniform is needed only when a stencil is drawn with the alpha test.
    _stencilLayer.begin(_inverted);
    if (_stencilLayer.isBeyondStencilBits() || !_stencil || _alphaThreshold >= 1.0f) return;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
    if (program) {
        program->use();
        program->setUniformLocationWith1f(program->getUniformLocationForName("GE_alpha_value"), _alphaThreshold);
    }
}

}  // namespace ge
