#pragma once
// A progress bar: one image in a nine-slice sprite, shown from one end up to
// a percentage of its length. In plain mode the image's texture region is cut
// to the percentage; in nine-slice mode the sprite is stretched to that
// fraction of the bar's length.
#include <string>

#include "ui/Widget.h"

namespace ge::ui {

class Scale9Sprite;

class LoadingBar : public Widget {
public:
    enum class Direction {
        LEFT = 0,   // grows from the left end
        RIGHT = 1,  // grows from the right end, the image mirrored in plain mode
    };

    // A bar without image at 100 percent.
    static LoadingBar* create();
    // For the object factory.
    static Ref* createInstance();

    std::string getDescription() const override { return "LoadingBar"; }

    // An empty name does nothing; an image that cannot be loaded leaves the
    // previous one. The new image shows whole until the percent next changes.
    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    // Clamped to 0..100; NaN counts as 0.
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _barRendererTextureSize; }

protected:
    LoadingBar() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void barRendererScaleChangedWithSize();
    void setScale9Scale();
    // Cuts or stretches the image to the current percent.
    void updateProgressBar();
    // Anchor, mirroring and position of the image by direction.
    void placeByDirection(bool position);

    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    float _totalLength = 0.0f;
    Scale9Sprite* _barRenderer = nullptr;
    TextureResType _renderBarTexType = TextureResType::LOCAL;
    Size _barRendererTextureSize;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    std::string _textureFile;
    bool _barRendererAdaptDirty = true;
};

}  // namespace ge::ui
