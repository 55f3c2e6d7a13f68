// Node: colour and opacity, and their cascade from parents to children.
// A child's displayed value is its own value scaled by its parent's displayed
// value when the parent cascades.
#include "scene/Node.h"

namespace ge {

namespace {

// The product is formed as int, so 255 * 255 cannot overflow, and the cast drops the fraction: 128
// under 128 gives 64.25, stored as 64. A parent of 255 returns own unchanged.
uint8_t scaled(uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>(own * parent / 255.0);
}

}  // namespace

void Node::applyParentOpacity(uint8_t parentOpacity) {
    _displayedOpacity = scaled(_realOpacity, parentOpacity);
    updateColor();
}

void Node::applyParentColor(const Color3B& parentColor) {
    _displayedColor.r = scaled(_realColor.r, parentColor.r);
    _displayedColor.g = scaled(_realColor.g, parentColor.g);
    _displayedColor.b = scaled(_realColor.b, parentColor.b);
    // Called once after all three channels are set, so an override never rebuilds from a
    // half-updated colour.
    updateColor();
}

void Node::setOpacity(uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

// The node's own displayed value must be computed first, because it is what the children are
// scaled by. The walk stops below a node whose cascade is off, though that node itself is still
// scaled.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    applyParentOpacity(parentOpacity);
    if (_cascadeOpacityEnabled)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    // Stored before the update, since updateDisplayedOpacity reads the flag to decide whether to
    // descend.
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // One level up is enough: the parent's displayed value already carries its own ancestors'
    // scaling.
    if (_parent && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // With the flag already off, updateDisplayedOpacity on this node would skip the children, so
    // they are reset directly; 255 gives each its own opacity back.
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    applyParentColor(parentColor);
    if (_cascadeColorEnabled)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

}  // namespace ge
