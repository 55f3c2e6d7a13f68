#pragma once
// A node that shows a rectangle of a texture: a whole image, a frame of a
// sprite sheet, or the 2 x 2 white texture when it has none. The rectangle
// may be stored rotated in the texture, trimmed and flipped. An unbatched
// sprite queues one quad command per frame; a sprite below a batch node
// writes its quad into the batch node's atlas instead.
#include <cstddef>
#include <string>

#include "base/Types.h"
#include "renderer/QuadCommand.h"
#include "renderer/VertexFormat.h"
#include "scene/Node.h"
#include "sprites/TextureProtocol.h"

namespace ge {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    static constexpr std::ptrdiff_t INDEX_NOT_INITIALIZED = -1;

    // Each returns a new autoreleased sprite, or null when its initialiser
    // fails (missing file, unknown frame name, null frame).
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    ~Sprite() override;

    std::string getDescription() const override;

    // Transform setters mark a batched sprite dirty.
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool ignore) override;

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
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    bool init() override;
    void updateColor() override;

    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(SpriteBatchNode* batchNode);

    // A missing file shows the white texture.
    virtual void setTexture(const std::string& filename);
    // Null means the white texture; ignored while batched.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }

    // An unknown name changes nothing.
    virtual void setSpriteFrame(const std::string& name);
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new autoreleased frame describing what the sprite shows.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Frame `index` of the cached animation; unknown name or index change nothing.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, std::ptrdiff_t index);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    std::ptrdiff_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(std::ptrdiff_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas) { _textureAtlas = atlas; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    bool isInsideBounds() const { return _insideBounds; }

protected:
    Sprite();

    // Writes the unbatched quad's positions from offsetPosition and rect.
    void setOwnQuadPositions();
    // Marks the sprite (and its subtree) dirty after a transform change.
    void markTransformDirty();

    // What a frame of an unbatched sprite reads and writes comes first (see
    // Node); the quad follows its command, which the renderer reads first.
    SpriteBatchNode* _batchNode = nullptr;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _insideBounds = true;
    bool _shouldBeHidden = false;
    bool _opacityModifyRGB = false;
    QuadCommand _quadCommand;
    V3F_C4B_T2F_Quad _quad;

    TextureAtlas* _textureAtlas = nullptr;
    std::ptrdiff_t _atlasIndex = INDEX_NOT_INITIALIZED;
    Mat4 _transformToBatch;
    Rect _rect;
    bool _rectRotated = false;
    bool _flippedX = false;
    bool _flippedY = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;

private:
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
};

}  // namespace ge
