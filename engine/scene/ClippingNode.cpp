#include "scene/ClippingNode.h"

#include "actions/ActionManager.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

int ClippingNode::s_layer = -1;
int ClippingNode::s_stencilBits = -1;

namespace {

// The GL surface's stencil bits, read once.
void readStencilBits(int* bits) {
    if (*bits >= 0 || !glFunctionsLoaded()) return;
    GLint value = -1;
    gl().GetIntegerv(GL_STENCIL_BITS, &value);
    if (value >= 0) *bits = value;
}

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
    _beforeVisitCmd.func = [this]() { onBeforeVisit(); };
    _afterDrawStencilCmd.func = [this]() { onAfterDrawStencil(); };
    _afterVisitCmd.func = [this]() { onAfterVisit(); };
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
    readStencilBits(&s_stencilBits);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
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
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

// ---- visit -----------------------------------------------------------------

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !hasContent()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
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

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        std::ptrdiff_t i = 0;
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
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// ---- the three stencil steps, run by the renderer --------------------------

void ClippingNode::onBeforeVisit() {
    ++s_layer;
    readStencilBits(&s_stencilBits);

    // Saved from GL itself, not from the state cache.
    _currentStencilEnabled = gl().IsEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    gl().GetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<GLuint>(value);
    gl().GetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<GLenum>(value);
    gl().GetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    gl().GetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<GLuint>(value);
    gl().GetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<GLenum>(value);
    gl().GetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<GLenum>(value);
    gl().GetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<GLenum>(value);
    gl().GetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);

    _beyondStencilBits = s_layer >= s_stencilBits;
    if (_beyondStencilBits) {
        if (!_loggedBeyondStencilBits) {
            log("ClippingNode: nested at level %d, deeper than the %d stencil bits; its content "
                "is not clipped by its stencil",
                s_layer + 1, s_stencilBits);
            _loggedBeyondStencilBits = true;
        }
        // The outer nodes' test stays; the stencil must leave no trace.
        gl().GetBooleanv(GL_COLOR_WRITEMASK, _savedColorMask);
        gl().ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl().DepthMask(GL_FALSE);
        gl().StencilMask(0);
        return;
    }

    const GLint mask = static_cast<GLint>(1u << s_layer);
    _layerMask = mask | (mask - 1);

    gl().Enable(GL_STENCIL_TEST);
    gl().StencilMask(static_cast<GLuint>(mask));
    gl().DepthMask(GL_FALSE);

    // Clear this layer's bit (set it, inverted) over the whole screen.
    gl().StencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    gl().StencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // Every stencil fragment fails, is not drawn, and sets (inverted: clears)
    // the bit.
    gl().StencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    gl().StencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    if (_stencil && _alphaThreshold < 1.0f) {
        GLProgram* program =
            GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
        if (program) {
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocationForName("GE_alpha_value"),
                                              _alphaThreshold);
        }
    }
}

void ClippingNode::drawFullScreenQuadClearStencil() {
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);

    if (GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor")) {
        static const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        static const GLfloat kVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4fv(program->getUniformLocationForName("u_color"), kWhite, 1);

        // Client-side vertices: no VAO and no array buffer bound.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        GL::bindClientArrays();
        gl().VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
        gl().DrawArrays(GL_TRIANGLE_FAN, 0, 4);
        Renderer* renderer = director->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }

    director->popMatrix(Director::MatrixStackType::PROJECTION);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void ClippingNode::onAfterDrawStencil() {
    if (_beyondStencilBits) {
        gl().ColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2],
                       _savedColorMask[3]);
        gl().StencilMask(_currentStencilWriteMask);
    }
    gl().DepthMask(_currentDepthWriteMask);
    if (_beyondStencilBits) return;

    gl().StencilFunc(GL_EQUAL, _layerMask, static_cast<GLuint>(_layerMask));
    gl().StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterVisit() {
    gl().StencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    gl().StencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    gl().StencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled) gl().Disable(GL_STENCIL_TEST);
    --s_layer;
}

}  // namespace ge
