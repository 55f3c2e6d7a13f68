#pragma once
// The text node. It draws a UTF-8 string from a TrueType font or a bitmap
// font or a character map, each through a glyph atlas (every letter one
// quad; the label is the batch of page 0 and has one batch child per further
// page), or with the system font rendered into one texture when none of
// those is set. It supports a drop shadow, an outline (TrueType and system
// font), a glow (TrueType, through a distance field), a text colour, fixed
// dimensions with alignment, and letter sprites that can be animated one by
// one. Setters only mark the label dirty; the next visit (or a size query)
// lays it out once. Main thread only.
#include <deque>
#include <string>
#include <vector>

#include "base/Types.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/FontDefinition.h"
#include "renderer/QuadCommand.h"
#include "sprites/SpriteBatchNode.h"
#include "text/FontAtlas.h"
#include "text/LabelProtocol.h"
#include "text/TTFConfig.h"

namespace ge {

class EventListenerCustom;
class Sprite;
class Texture2D;

class Label : public SpriteBatchNode, public LabelProtocol {
public:
    enum class LabelType { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };
    enum class LabelEffect { NORMAL = 0, OUTLINE = 1, GLOW = 3 };

    // An empty system-font label ("Helvetica", 12).
    static Label* create();
    // Null when the font file is missing or cannot be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    ~Label() override;

    // Fonts: each returns false (and resets the label to the system font,
    // keeping its text) when the font cannot be set.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    // A label given a system font name or size turns into a system-font label.
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _originalUTF8String; }
    // Code units of the current text.
    int getStringLength() const { return static_cast<int>(_currentUTF16String.length()); }
    // Lines of the current text (after wrapping).
    int getStringNumLines() const;

    // Colours TrueType and system-font text; bitmap fonts ignore it.
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // The blur radius is not used.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    const Color4B& getEffectColor() const { return _effectColor; }
    bool isShadowEnabled() const { return _shadowEnabled; }

    void setDimensions(unsigned int width, unsigned int height);
    const Size& getDimensions() const { return _labelDimensions; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    virtual void updateContent();
    // The letter as a sprite of its own (kept as a child), or null.
    virtual Sprite* getLetter(int letterIndex);
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    const FontDefinition& getFontDefinition() const { return _fontDefinition; }
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    virtual void alignText();
    virtual void updateShaderProgram();

    LabelType getLabelType() const { return _currentLabelType; }
    // The batch nodes by atlas page: the label itself, then its page children.
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    // The system-font text sprite, or null.
    Sprite* getTextSprite() const { return _textSprite; }
    float getCommonLineHeight() const { return _commonLineHeight; }

    // Node.
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    using SpriteBatchNode::setScale;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    using SpriteBatchNode::addChild;
    // Children cannot be added from outside.
    void addChild(Node* child, int localZOrder, int tag) override;
    void sortAllChildren() override {}
    using SpriteBatchNode::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using SpriteBatchNode::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void updateColor() override;
    void setBlendFunc(const BlendFunc& blendFunc) override;

protected:
    // One letter of the laid-out text.
    struct LetterInfo {
        FontLetterDefinition def;
        Vec2 position;  // top-left corner of the image, label space
        Size contentSize;
        int atlasIndex = 0;
    };

    Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
          TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false, bool useA8Shader = false);

    void reset();
    bool useAtlas(FontAtlas* atlas, LabelType type);
    void removeLabelChildren();
    void updateFont();
    void createSpriteForSystemFont();
    void createShadowSpriteForSystemFont();
    void drawSystemFontText(Renderer* renderer, uint32_t flags);
    Color4B shadowQuadColour() const;
    void updateLetterSprites();
    void onFontAtlasPurged();
    void computeStringNumLines();
    void computeHorizontalKernings(const std::u16string& text);
    // The kerning before letter i (0 past the array).
    int kerningAt(int i) const {
        return _horizontalKernings && i >= 0 && i < _horizontalKerningCount ? _horizontalKernings[i] : 0;
    }
    bool recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex);
    bool recordPlaceholderInfo(int spriteIndex);
    // The layout's letter order in the batches.
    void updateQuads();
    static bool reserveQuads(TextureAtlas* atlas, ssize_t count);

    std::string _bmFontPath;
    bool _isOpacityModifyRGB = false;
    bool _contentDirty = false;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.0f;
    LabelType _currentLabelType = LabelType::STRING_TEXTURE;

    std::vector<SpriteBatchNode*> _batchNodes;
    FontAtlas* _fontAtlas = nullptr;
    std::vector<LetterInfo> _lettersInfo;

    TTFConfig _fontConfig;
    Sprite* _textSprite = nullptr;
    FontDefinition _fontDefinition;
    bool _compatibleMode = false;

    int _limitShowCount = 0;

    float _additionalKerning = 0.0f;
    float _commonLineHeight = 0.0f;
    bool _lineBreakWithoutSpaces = false;
    int* _horizontalKernings = nullptr;
    int _horizontalKerningCount = 0;

    unsigned int _maxLineWidth = 0;
    Size _labelDimensions;
    unsigned int _labelWidth = 0;
    unsigned int _labelHeight = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;

    int _currNumLines = -1;
    std::u16string _currentUTF16String;
    std::string _originalUTF8String;

    float _fontScale = 1.0f;
    bool _useDistanceField = false;
    bool _useA8Shader = false;

    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4B _effectColor;
    Color4F _effectColorF = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    GLint _uniformEffectColor = -1;
    GLint _uniformTextColor = -1;
    // The letter commands of the last draw (a deque: commands stay where they
    // are while it grows) and the shadow's copies of the pages' quads.
    std::deque<QuadCommand> _letterCommands;
    std::vector<std::vector<V3F_C4B_T2F_Quad>> _shadowQuads;

    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Mat4 _shadowTransform;
    Color3B _shadowColor;
    float _shadowOpacity = 0.0f;
    Sprite* _shadowNode = nullptr;

    int _outlineSize = 0;
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F(1.0f, 1.0f, 1.0f, 1.0f);

    bool _blendFuncDirty = false;
    bool _insideBounds = true;

    EventListenerCustom* _purgeTextureListener = nullptr;

private:
    friend class LabelTextFormatter;

    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;
};

}  // namespace ge
