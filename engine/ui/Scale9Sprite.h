#pragma once
// One image region stretched to any size without distorting its border: the
// cap insets cut the region into nine sprites (four fixed corners, four edges
// stretched along one axis, a centre stretched along both) laid out over the
// content size. With nine-slice mode off the whole region is shown as one
// sprite at its own size. The slices are the node's protected children; the
// source sprite is drawn by the node itself in plain mode.
#include <string>

#include "scene/ProtectedNode.h"
#include "ui/FlipByScale.h"

namespace ge {
class SpriteBatchNode;
class SpriteFrame;
class Sprite;
}  // namespace ge

namespace ge::ui {

class Scale9Sprite : public FlipByScale<ProtectedNode> {
public:
    // An empty nine-slice sprite that shows nothing.
    static Scale9Sprite* create();
    // From a frame of the sprite-frame cache; null (logged) when the cache
    // has no such frame.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);

    ~Scale9Sprite() override;

    // A zero rect is the whole texture; zero cap insets cut the region into
    // thirds. The file initialisers answer true even when the file is missing.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    // False when the cache has no such frame.
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                   const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // Replaces the source and rebuilds the slices; false for a null sprite
    // or one without a frame, which leaves no slices.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    // Ends at the frame's untrimmed size.
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    // Lays the slices out when needed, then sorts them.
    void sortAllProtectedChildren() override;

    // Rebuilds the slices with new insets and keeps the content size.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // The whole region as one sprite.
    Sprite* getSprite() const { return _scale9Image; }
    const Size& getOriginalSize() const { return _originalSize; }

    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeColor() override;
    bool init() override;

protected:
    Scale9Sprite();

    void createSlicedSprites();
    void updatePositions();
    void cleanupSlicedSprites();
    void adjustScale9ImagePosition();

    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    bool _positionsAreDirty = true;
    Sprite* _scale9Image = nullptr;  // retained
    // The slices, retained; null where the region is empty.
    Sprite* _topLeft = nullptr;
    Sprite* _top = nullptr;
    Sprite* _topRight = nullptr;
    Sprite* _left = nullptr;
    Sprite* _centre = nullptr;
    Sprite* _right = nullptr;
    Sprite* _bottomLeft = nullptr;
    Sprite* _bottom = nullptr;
    Sprite* _bottomRight = nullptr;
    bool _scale9Enabled = true;
    Size _topLeftSize;
    Size _centreSize;
    Size _bottomRightSize;
    Vec2 _centreOffset;
    Size _originalSize;
    Vec2 _offset;
    Rect _capInsets;

    // The nine slice fields, in the order above.
    Sprite** const _slices[9] = {&_topLeft, &_top,        &_topRight, &_left,       &_centre,
                                 &_right,   &_bottomLeft, &_bottom,   &_bottomRight};
};

}  // namespace ge::ui
