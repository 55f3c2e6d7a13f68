#pragma once
// The push button: a widget that shows one of three images (normal, pressed,
// disabled), each in a nine-slice sprite fitted to the button's size, with a
// text title centred on top. While a touch holds it the pressed image
// replaces the normal one or, without a pressed image, the normal image and
// the title grow by a fixed zoom. Touch-enabled from construction.
#include <string>

#include "ui/Widget.h"

namespace ge {
class Label;
}

namespace ge::ui {

class Scale9Sprite;

class Button : public Widget {
public:
    enum class FontType { SYSTEM = 0, TTF = 1 };

    // A button without images.
    static Button* create();
    // Images by file or sprite-frame name; empty names load nothing.
    static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                          const std::string& disabledImage = "", TextureResType texType = TextureResType::LOCAL);
    // For the object factory.
    static Ref* createInstance();

    std::string getDescription() const override { return "Button"; }

    // Nine-slice mode of all three images; while on, the size cannot follow
    // the images.
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    virtual bool init(const std::string& normalImage, const std::string& pressedImage,
                      const std::string& disabledImage, TextureResType texType = TextureResType::LOCAL);
    // Per axis the larger of the title's and the normal image's size.
    virtual Size getNormalSize() const;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    // The name and type already loaded, or an empty name, change nothing.
    // Only the normal image sets the button's size.
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& pressed, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    // An inset wider than its image is stored with x = 0 and width = 0, one
    // taller with y = 0 and height = 0.
    void setNormalCapInsets(const Rect& capInsets);
    void setPressedCapInsets(const Rect& capInsets);
    void setDisabledCapInsets(const Rect& capInsets);
    const Rect& getNormalCapInsets() const { return _normalCapInsets; }
    const Rect& getPressedCapInsets() const { return _pressedCapInsets; }
    const Rect& getDisabledCapInsets() const { return _disabledCapInsets; }

    // The title; with ignore-size on, a button without a normal image takes
    // the title's size.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    // Truncated to whole points.
    void setTitleFontSize(float size);
    int getTitleFontSize() const { return _titleFontSize; }
    // A font file the file layer finds makes a TrueType title; any other
    // name is a system font.
    void setTitleFontName(const std::string& name);
    const std::string& getTitleFontName() const { return _titleFontName; }
    FontType getTitleFontType() const { return _titleFontType; }
    Label* getTitleRenderer() const { return _titleRenderer; }

    // Added to the fitted scale while pressed without a pressed image.
    float getZoomScale() const { return _zoomScale; }

    Scale9Sprite* getNormalRenderer() const { return _buttonNormalRenderer; }
    Scale9Sprite* getPressedRenderer() const { return _buttonClickedRenderer; }
    Scale9Sprite* getDisabledRenderer() const { return _buttonDisableRenderer; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    bool init() override;

protected:
    Button();

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Fitting one image to the button; the normal and pressed fits are stored.
    void updateNormalRendererScale();
    void updatePressedRendererScale();
    void updateDisabledRendererScale();
    // Loads the image by file or frame name into the renderer unless it is
    // empty or the one loaded; then stores the name, type and size and
    // answers true.
    bool loadRenderer(Scale9Sprite* renderer, const std::string& name, TextureResType texType,
                      std::string& loadedName, TextureResType& loadedType, Size& imageSize);
    // The normal image and the title together, at once.
    void setNormalAndTitleScale(float scaleX, float scaleY);
    // With ignore-size on, the size follows the renderer.
    void updateContentSize();

    Scale9Sprite* _buttonNormalRenderer = nullptr;
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisableRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    float _zoomScale = 0.1f;
    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    Rect _normalCapInsets;
    Rect _pressedCapInsets;
    Rect _disabledCapInsets;
    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    float _normalTextureScaleXInSize = 1.0f;
    float _normalTextureScaleYInSize = 1.0f;
    float _pressedTextureScaleXInSize = 1.0f;
    float _pressedTextureScaleYInSize = 1.0f;
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;
    std::string _titleFontName = "Thonburi";
    int _titleFontSize = 10;
    FontType _titleFontType = FontType::SYSTEM;
};

}  // namespace ge::ui
