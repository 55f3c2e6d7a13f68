#pragma once
// Draws every sprite below it, all of one texture, with one batch command:
// each sprite keeps its quad in the node's texture atlas, in the order a
// plain tree would draw them (a sprite after its children of negative z and
// before the others).
#include <cstddef>
#include <string>
#include <vector>

#include "base/Types.h"
#include "renderer/BatchCommand.h"
#include "scene/Node.h"
#include "sprites/TextureProtocol.h"

namespace ge {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr std::ptrdiff_t DEFAULT_CAPACITY = 29;

    // New autoreleased batch nodes; null when the file gives no texture.
    static SpriteBatchNode* create(const std::string& fileImage, std::ptrdiff_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, std::ptrdiff_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    std::string getDescription() const override;

    // Children must be sprites of the batch's texture without a parent.
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // A new empty texture and the default capacity.
    bool init() override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    bool initWithTexture(Texture2D* texture, std::ptrdiff_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& fileImage, std::ptrdiff_t capacity = DEFAULT_CAPACITY);

    // Used by sprites: appends a sprite and its subtree at the end of the
    // atlas, takes a sprite and its subtree out of it, marks the node for a sort.
    void appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    // Whether the node can join the batch: a sprite of the batch's texture
    // without a parent; logs the reason when it cannot.
    bool canBatch(Node* child) const;

    // Used by labels: a quad at an index without a child, and a child
    // without a quad.
    void insertQuadFromSprite(Sprite* sprite, std::ptrdiff_t index);
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* sprite, int z, int tag);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

protected:
    SpriteBatchNode() = default;

    void updateBlendFunc();
    void growAtlasCapacity();
    void updateAtlasIndex(Sprite* sprite, std::ptrdiff_t* index);
    void takeIndex(Sprite* sprite, std::ptrdiff_t* index);
    void swap(std::ptrdiff_t oldIndex, std::ptrdiff_t newIndex);

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;
    bool _opacityModifyRGB = false;

private:
    SpriteBatchNode(const SpriteBatchNode&) = delete;
    SpriteBatchNode& operator=(const SpriteBatchNode&) = delete;
};

}  // namespace ge
