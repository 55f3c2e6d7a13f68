/*
 * Keeps the quads of a tree of sprites that share one texture in a single atlas, so that the tree
 * reaches the renderer as one command. Adding a child appends its subtree at the end of the atlas
 * and marks the node for a sort; the next visit sorts, renumbers the slots depth first, lets
 * sprites rewrite changed quads and then issues the command. For sprites added that way
 * _descendants runs parallel to the atlas: the sprite at position i has atlas index i and its quad
 * in slot i. Appending, removing and swapping must change all three together, or one sprite would
 * overwrite another's quad.
 */
#include "sprites/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/Log.h"
#include "base/Services.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "sprites/Sprite.h"

namespace ge {

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, std::ptrdiff_t capacity) {
    auto* node = new SpriteBatchNode();
    if (!node->initWithFile(fileImage, capacity)) {
        // A plain delete is enough here, since the node has not been given to the autorelease pool
        // yet.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, std::ptrdiff_t capacity) {
    auto* node = new SpriteBatchNode();
    if (!node->initWithTexture(texture, capacity)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SpriteBatchNode::~SpriteBatchNode() {
    // Sprites held elsewhere must not keep pointing at this node's atlas.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    if (_textureAtlas) _textureAtlas->release();
}

std::string SpriteBatchNode::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, std::ptrdiff_t capacity) {
    if (!texture) return false;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Zero or a negative capacity means the default, which init() relies on when it passes 0.
    if (capacity <= 0) capacity = DEFAULT_CAPACITY;
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    // The old atlas is released only after the new one has initialized, so a failed call leaves
    // the node with the atlas it had.
    if (_textureAtlas) _textureAtlas->release();
    _textureAtlas = atlas;
    updateBlendFunc();
    _children.reserve(capacity);
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, std::ptrdiff_t capacity) {
    TextureCache* cache = Services::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(fileImage) : nullptr;
    if (!texture) {
        log("SpriteBatchNode: no texture \"%s\"", fileImage.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::init() {
    auto* texture = new Texture2D();
    const bool result = initWithTexture(texture, 0);
    // Drops the reference from new on success and failure alike; afterwards the texture lives only
    // as long as something else retains it.
    texture->release();
    return result;
}

Texture2D* SpriteBatchNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

// Chooses the blend function again from the new texture, so a custom one from setBlendFunc() must
// be set after this call.
void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _opacityModifyRGB = true;
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        _opacityModifyRGB = false;
    }
}

void SpriteBatchNode::growAtlasCapacity() {
    // Adding 1 before the integer division makes even tiny atlases grow: 0 becomes 1, 1 becomes 2,
    // and the default 29 becomes 30 * 4 / 3 = 40.
    const std::ptrdiff_t capacity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!_textureAtlas->resizeCapacity(capacity)) log("SpriteBatchNode: the atlas could not grow to %td quads", capacity);
}

// ---- adding and removing --------------------------------------------------

bool SpriteBatchNode::canBatch(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: only sprites can join a batch");
        return false;
    }
    if (child->getParent()) {
        log("SpriteBatchNode: the sprite already has a parent");
        return false;
    }
    if (!_textureAtlas || sprite->getTexture() != _textureAtlas->getTexture()) {
        log("SpriteBatchNode: the sprite's texture is not the batch's texture");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    // The check has to come before Node::addChild(), because canBatch() refuses a node that
    // already has a parent.
    if (!child || !canBatch(child)) return;
    Node::addChild(child, localZOrder, tag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || !canBatch(child)) return;
    Node::addChild(child, localZOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

// Gives the sprite the next free slot, then does the same for its sprite children, so a parent
// first lies before its whole subtree. The sort requested here later moves children of negative z
// in front of it.
void SpriteBatchNode::appendChild(Sprite* sprite) {
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    // One call adds one quad, so a single growth step is enough; the recursive calls check again
    // for themselves.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) growAtlasCapacity();
    _descendants.push_back(sprite);
    // The index is taken after the push: with three sprites present the new one makes four and
    // gets slot 3.
    const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) appendChild(childSprite);
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child || child->getParent() != this) return;
    // The atlas goes first, while the sprite is certainly alive; Node::removeChild() may drop its
    // last reference.
    if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    // Must be read before setBatchNode(nullptr), which resets the sprite's atlas index.
    const std::ptrdiff_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads()) _textureAtlas->removeQuadAtIndex(index);
    sprite->setBatchNode(nullptr);
    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        // Closes the gap in the numbering: removing slot 2 of five turns indices 3 and 4 into 2
        // and 3. Children of the removed sprite are renumbered too, so the recursion below finds
        // them at their current slots.
        for (auto later = it + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(it);
    }
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Sprites are detached before the children are removed, since the raw pointers in _descendants
    // may dangle afterwards.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, std::ptrdiff_t index) {
    if (!sprite || index < 0) return;
    // Grows until the index fits and a slot is free. For index 60 a capacity of 29 goes to 40, 54
    // and then 73; if a step gains nothing, the call gives up without inserting, instead of
    // looping forever.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        const std::ptrdiff_t before = _textureAtlas->getCapacity();
        growAtlasCapacity();
        if (_textureAtlas->getCapacity() <= before) return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    // This method does not make the sprite a child, so draw() would not update it on that account;
    // its final quad is therefore written at once.
    sprite->setDirty(true);
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* sprite, int z, int tag) {
    if (!sprite) return this;
    // Here z doubles as the atlas index. Inserting before the first descendant whose index is at
    // least z keeps _descendants ordered by index.
    sprite->setAtlasIndex(z);
    auto it = std::find_if(_descendants.begin(), _descendants.end(),
                           [z](Sprite* s) { return s->getAtlasIndex() >= z; });
    _descendants.insert(it, sprite);
    Node::addChild(sprite, z, tag);
    // Cancels the sort, which would otherwise renumber the sprites and lose the index just given.
    _reorderChildDirty = false;
    return this;
}

// ---- ordering ---------------------------------------------------------------

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    if (!child || child->getLocalZOrder() == localZOrder) return;
    Node::reorderChild(child, localZOrder);
}

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty) return;
    // Stable: siblings of equal z keep their order even after their orders
    // of arrival were reset below.
    std::stable_sort(_children.begin(), _children.end(), nodeComparisonLess);
    if (!_children.empty()) {
        // The sprites' own children must be in z order before the numbering walk, because
        // updateAtlasIndex() looks for the first child with z of 0 or more.
        for (Node* child : _children) child->sortAllChildren();
        std::ptrdiff_t index = 0;
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(sprite, &index);
        }
    }
    _reorderChildDirty = false;
}

// Claims the next slot in drawing order. Slots below *index are already final, so the sprite
// pushed out by the swap moves to a later slot and gets its own turn. If A is in slot 0 and B in
// slot 1 but B draws first, B takes 0, A moves to 1, and A then needs no swap.
void SpriteBatchNode::takeIndex(Sprite* sprite, std::ptrdiff_t* index) {
    const std::ptrdiff_t oldIndex = sprite->getAtlasIndex();
    sprite->setAtlasIndex(*index);
    sprite->setOrderOfArrival(0);
    if (oldIndex != *index) swap(oldIndex, *index);
    ++*index;
}

// Numbers a subtree in drawing order, with the sprite placed just before its first child of z 0 or
// more. Starting at 5 with leaf children of z -1, 0 and 2, the children get 5, 7 and 8 and the
// sprite gets 6.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, std::ptrdiff_t* index) {
    const auto& children = sprite->getChildren();
    if (children.empty()) {
        takeIndex(sprite, index);
        return;
    }
    bool needIndex = true;
    for (Node* child : children) {
        if (needIndex && child->getLocalZOrder() >= 0) {
            takeIndex(sprite, index);
            needIndex = false;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(childSprite, index);
    }
    // Reached without an index when all children have negative z; the sprite then comes after
    // them.
    if (needIndex) takeIndex(sprite, index);
}

void SpriteBatchNode::swap(std::ptrdiff_t oldIndex, std::ptrdiff_t newIndex) {
    const auto count = static_cast<std::ptrdiff_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
    // Only the displaced sprite, now at oldIndex, still needs its index; takeIndex() has already
    // set the other one.
    _descendants[static_cast<size_t>(oldIndex)]->setAtlasIndex(oldIndex);
}

// ---- drawing ----------------------------------------------------------------

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !isVisitableByVisitingCamera()) return;
    // Sorting must precede draw(), where sprites write their quads to the slots assigned here.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Services* services = Services::getInstance();
    services->pushMatrix(Services::MatrixStackType::MODELVIEW);
    services->loadMatrix(Services::MatrixStackType::MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    services->popMatrix(Services::MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0) return;
    for (Node* child : _children) child->updateTransform();
    // The command is a member and the renderer gets its address, so this node must stay alive for
    // as long as the renderer may use it.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform);
    renderer->addCommand(&_batchCommand);
}

}  // namespace ge
