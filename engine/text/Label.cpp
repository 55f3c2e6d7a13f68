// Label: creation, fonts, text, effects and letters. Drawing is in
// LabelDraw.cpp, the layout in LabelTextFormatter.cpp.
#include "text/Label.h"

#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/StringUtils.h"
#include "base/Services.h"
#include "files/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scene/EventDispatcher.h"
#include "sprites/Sprite.h"
#include "text/FontAtlasCache.h"
#include "text/FontFreeType.h"
#include "text/LabelTextFormatter.h"
#include "text/QuadColour.h"

namespace ge {

namespace {

// Maps 0 to 255 onto 0.0 to 1.0: a component of 128 becomes about 0.502.
Color4F toFloats(const Color4B& c) { return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

float contentScale() { return Services::getInstance()->getContentScaleFactor(); }

}  // namespace

// ---- creation ---------------------------------------------------------------

Label* Label::create() {
    auto* label = new Label();
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    if (FileUtils::getInstance()->isFileExist(fontFilePath)) {
        // The size is cut to a whole number: 24.7 opens the font at 24.
        const TTFConfig config(fontFilePath, static_cast<int>(fontSize), GlyphCollection::DYNAMIC);
        if (label->setTTFConfig(config)) {
            // The setters only mark the content as out of date; the layout is done once, when the
            // size or a letter is first asked for.
            label->setDimensions(static_cast<unsigned>(dimensions.width), static_cast<unsigned>(dimensions.height));
            label->setString(text);
            label->autorelease();
            return label;
        }
    }
    // Deleted directly, which is allowed because the label has not been handed to the autorelease
    // pool yet.
    delete label;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(static_cast<unsigned>(dimensions.width), static_cast<unsigned>(dimensions.height));
    label->setString(text);
    label->autorelease();
    return label;
}

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool useDistanceField,
             bool useA8Shader)
    : _fontAtlas(atlas),
      _hAlignment(hAlignment),
      _vAlignment(vAlignment),
      _useDistanceField(useDistanceField),
      _useA8Shader(useA8Shader) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();

    // A purge event carries its atlas as user data, so a label reacts to its own atlas alone. The
    // callback captures this label, and scene-graph priority ties the listener to the node's life.
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::EVENT_PURGE_TEXTURES, [this](EventCustom* event) {
        if (event->getUserData() == _fontAtlas) onFontAtlasPurged();
    });
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(_purgeTextureListener, this);
}

Label::~Label() {
    delete[] _horizontalKernings;
    if (_fontAtlas) FontAtlasCache::releaseFontAtlas(_fontAtlas);
}

// Takes the label back to a system-font label with default font, colour and effect. The font
// setters call it when a font cannot be loaded, so a failed change also drops the font that was in
// use. The text and the dimensions are kept.
void Label::reset() {
    _fontConfig = TTFConfig();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;

    _batchNodes.clear();
    // The label is itself the batch for page 0, so entry 0 is this node and each further entry is
    // a child for the page of that index.
    _batchNodes.push_back(this);
    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    _shadowBlurRadius = 0;

    removeLabelChildren();
    // Both were children of this node and are gone by now, so the pointers must not outlive the
    // removal above.
    _textSprite = nullptr;
    _shadowNode = nullptr;

    _textColor = Color4B::WHITE;
    _textColorF = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    Node::setColor(Color3B::WHITE);
    _shadowEnabled = false;
    _blendFuncDirty = false;
}

void Label::removeLabelChildren() {
    // A label that has not been given an atlas texture has no quads to clear, so its children are
    // taken off as plain nodes.
    if (_textureAtlas) {
        SpriteBatchNode::removeAllChildrenWithCleanup(true);
    } else {
        for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
        _descendants.clear();
        Node::removeAllChildrenWithCleanup(true);
    }
}

// ---- fonts ------------------------------------------------------------------

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(ttfConfig);
    if (!atlas) {
        reset();
        return false;
    }
    _systemFontDirty = false;
    // The type has to be set before setFontAtlas, which resets the effect and chooses a shader for
    // labels of other types.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    if (_fontConfig.outlineSize < 1) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
        if (ttfConfig.distanceFieldEnabled) {
            // The atlas is made at size 50 and scaled to the wanted one: size 25 at content scale
            // 1 gives 0.5.
            _fontScale = static_cast<float>(_fontConfig.fontSize) / FontFreeType::DEFAULT_DISTANCE_FIELD_FONT_SIZE *
                         contentScale();
            // Node's method is called because Label::setScale would multiply by the font scale
            // once more.
            Node::setScale(_fontScale);
        }
    } else {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
        updateShaderProgram();
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    if (!useAtlas(FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset), LabelType::BMFONT)) return false;
    _bmFontPath = bmfontFilePath;
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    return useAtlas(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap),
                    LabelType::CHARMAP);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return useAtlas(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap),
                    LabelType::CHARMAP);
}

bool Label::setCharMap(const std::string& plistFile) {
    return useAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile), LabelType::CHARMAP);
}

// A bitmap-font or character-map atlas, or a reset when there is none.
bool Label::useAtlas(FontAtlas* atlas, LabelType type) {
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = type;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setSystemFontName(const std::string& systemFont) {
    if (systemFont == _systemFont) return;
    _systemFont = systemFont;
    // Only marked here: getContentSize makes the switch through updateFont, so several changes
    // cost one rendering.
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize == _systemFontSize) return;
    _systemFontSize = fontSize;
    _systemFontDirty = true;
}

// Takes over the reference that the caller got from the atlas cache. The new atlas replaces the
// old one as the texture of this node's own batch, and the text is laid out again at the next use.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    if (atlas == _fontAtlas) {
        // The label already holds one reference to this atlas, so the one just fetched is surplus
        // and goes back to the cache.
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    if (_fontAtlas) FontAtlasCache::releaseFontAtlas(_fontAtlas);
    _fontAtlas = atlas;

    if (_textureAtlas) {
        _textureAtlas->setTexture(_fontAtlas->getTexture(0));
        // A blend function set by the caller is kept; otherwise it is worked out again for the new
        // texture.
        if (!_blendFuncDirty) updateBlendFunc();
    } else {
        // First atlas of this label: the batch is created with room for 30 quads, and reserveQuads
        // enlarges it when a text needs more.
        SpriteBatchNode::initWithTexture(_fontAtlas->getTexture(0), 30);
    }

    _commonLineHeight = _fontAtlas->getLineHeight();
    _contentDirty = true;
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// A system font name or size given: the label turns into a system-font label.
void Label::updateFont() {
    if (_fontAtlas) {
        // The page batches of the atlas are of no further use.
        for (size_t i = 1; i < _batchNodes.size(); ++i) Node::removeChild(_batchNodes[i], true);
        _batchNodes.clear();
        _batchNodes.push_back(this);
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _contentDirty = true;
    _systemFontDirty = false;
}

// Chooses the program by effect and by the kind of glyph image. Uniform locations belong to one
// program, so they are asked for again after each change. Glow has a program for distance fields
// only; without one the current program stays.
void Label::updateShaderProgram() {
    auto use = [this](const char* key) { setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(key)); };
    switch (_currLabelEffect) {
        case LabelEffect::NORMAL:
            if (_useDistanceField) {
                use("ShaderLabelDFNormal");
            } else if (_useA8Shader) {
                use("ShaderLabelNormal");
            } else {
                use("ShaderPositionTextureColor");
            }
            break;
        case LabelEffect::OUTLINE:
            use("ShaderLabelOutline");
            if (GLProgram* program = getGLProgram()) _uniformEffectColor = program->getUniformLocation("u_effectColor");
            break;
        case LabelEffect::GLOW:
            if (_useDistanceField) {
                use("ShaderLabelDFGlow");
                if (GLProgram* program = getGLProgram()) {
                    _uniformEffectColor = program->getUniformLocation("u_effectColor");
                }
            }
            break;
        default:
            return;
    }
    if (GLProgram* program = getGLProgram()) _uniformTextColor = program->getUniformLocation("u_textColor");
}

// ---- text -------------------------------------------------------------------

void Label::setString(const std::string& text) {
    if (text == _originalUTF8String) return;
    _originalUTF8String = text;
    _contentDirty = true;
    StringUtils::UTF8ToUTF16(text, _currentUTF16String);  // unchanged when it fails
}

int Label::getStringNumLines() const {
    // Laying out is put off until a value is needed, which is why a const getter may do it.
    if (_contentDirty) const_cast<Label*>(this)->updateContent();
    return _currNumLines;
}

void Label::setDimensions(unsigned int width, unsigned int height) {
    if (height == _labelHeight && width == _labelWidth) return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions.width = static_cast<float>(width);
    _labelDimensions.height = static_cast<float>(height);
    // The given width also limits the line length; 0 means that lines are not wrapped.
    _maxLineWidth = width;
    _contentDirty = true;
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    _textColorF = toFloats(color);
}

void Label::setFontDefinition(const FontDefinition& textDefinition) {
    _fontDefinition = textDefinition;
    if (textDefinition.shadow.shadowEnabled) {
        // The shadow is taken out of the definition and handed to enableShadow, so the label keeps
        // it as its own effect and the text is not rendered with it as well.
        _fontDefinition.shadow.shadowEnabled = false;
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(textDefinition.shadow.shadowOpacity * 255)),
                     textDefinition.shadow.shadowOffset, static_cast<int>(textDefinition.shadow.shadowBlur));
    }
    // From here on updateContent uses the definition as given instead of building one from the
    // label's own font settings.
    _compatibleMode = true;
}

void Label::computeStringNumLines() {
    const size_t length = _currentUTF16String.length();
    if (length == 0) {
        _currNumLines = 0;
        return;
    }
    int lines = 1;
    // The last character is left out, so a newline at the very end adds no line: "a\nb\n" counts
    // as 2.
    for (size_t i = 0; i + 1 < length; ++i) {
        if (_currentUTF16String[i] == u'\n') ++lines;
    }
    _currNumLines = lines;
}

void Label::computeHorizontalKernings(const std::u16string& text) {
    // The label owns the array that the font allocated, so the old one is freed before another is
    // fetched.
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    _horizontalKerningCount = 0;
    if (!_fontAtlas) return;
    int count = 0;
    _horizontalKernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(text, count);
    if (_horizontalKernings) _horizontalKerningCount = count;
}

// ---- effects ----------------------------------------------------------------

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowColor = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    // Kept as a fraction, because it is multiplied by the label's displayed opacity: 0.5 with an
    // opacity of 200 shows the shadow at 100.
    _shadowOpacity = shadowColor.a / 255.0f;
    const float scale = contentScale();
    _shadowOffset = Size(offset.width * scale, offset.height * scale);
    _shadowBlurRadius = 0;
    // A shadow that already exists is changed in place, without rendering the text again.
    if (_textSprite && _shadowNode) {
        _shadowNode->setColor(_shadowColor);
        _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * _displayedOpacity));
        _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _effectColor = outlineColor;
    _effectColorF = toFloats(outlineColor);
    // A size of 0 or less changes the colour only; an outline already shown keeps its size.
    if (outlineSize <= 0) return;
    _outlineSize = outlineSize;
    // The outline is part of the glyph images, so a new size needs another atlas. A new colour
    // alone does not.
    if (_currentLabelType == LabelType::TTF && _fontConfig.outlineSize != outlineSize) {
        TTFConfig config = _fontConfig;
        config.outlineSize = outlineSize;
        setTTFConfig(config);
        updateShaderProgram();
    }
    // Set for system fonts too, where updateContent turns it into a stroke in the font definition.
    _currLabelEffect = LabelEffect::OUTLINE;
    _contentDirty = true;
}

void Label::enableGlow(const Color4B& glowColor) {
    if (_currentLabelType != LabelType::TTF) return;
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        // An outline would make setTTFConfig switch the distance field off again, and glow depends
        // on the field.
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    // Has to follow setTTFConfig, which puts the effect back to normal.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColor = glowColor;
    _effectColorF = toFloats(glowColor);
    updateShaderProgram();
}

void Label::disableEffect() {
    // The glyph images hold the outline, so the label moves to an atlas made without one.
    if (_currentLabelType == LabelType::TTF && _currLabelEffect == LabelEffect::OUTLINE) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        setTTFConfig(config);
    }
    _currLabelEffect = LabelEffect::NORMAL;
    updateShaderProgram();
    _contentDirty = true;
    _shadowEnabled = false;
    if (_shadowNode) {
        Node::removeChild(_shadowNode, true);
        _shadowNode = nullptr;
    }
}

// ---- content ----------------------------------------------------------------

void Label::updateContent() {
    StringUtils::UTF8ToUTF16(_originalUTF8String, _currentUTF16String);  // unchanged when it fails
    computeStringNumLines();
    if (_fontAtlas) computeHorizontalKernings(_currentUTF16String);

    // The sprite shows the old text, and a label that has moved to an atlas needs none, so it goes
    // in both cases, together with its shadow.
    if (_textSprite) {
        Node::removeChild(_textSprite, true);
        _textSprite = nullptr;
        if (_shadowNode) {
            Node::removeChild(_shadowNode, true);
            _shadowNode = nullptr;
        }
    }

    if (_fontAtlas) {
        alignText();
    } else {
        if (!_compatibleMode) {
            _fontDefinition.fontName = _systemFont;
            _fontDefinition.fontSize = static_cast<int>(_systemFontSize);
            _fontDefinition.alignment = _hAlignment;
            _fontDefinition.vertAlignment = _vAlignment;
            _fontDefinition.dimensions = Size(static_cast<float>(_labelWidth), static_cast<float>(_labelHeight));
            _fontDefinition.fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
            _fontDefinition.shadow.shadowEnabled = false;
            if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
                _fontDefinition.stroke.strokeEnabled = true;
                _fontDefinition.stroke.strokeSize = static_cast<float>(_outlineSize);
                _fontDefinition.stroke.strokeColor = Color3B(_effectColor.r, _effectColor.g, _effectColor.b);
            } else {
                _fontDefinition.stroke.strokeEnabled = false;
            }
        }
        createSpriteForSystemFont();
    }
    // Cleared even if the system text could not be rendered, so the attempt is repeated only after
    // another change.
    _contentDirty = false;
}

void Label::createSpriteForSystemFont() {
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new Texture2D();
    // A text that renders nothing (empty, or no font at all) keeps the old size.
    if (!texture->initWithString(_originalUTF8String.c_str(), _fontDefinition)) {
        texture->release();
        return;
    }
    _textSprite = Sprite::createWithTexture(texture);
    // The sprite holds its own reference by now, so giving up the one from new leaves it as the
    // owner.
    texture->release();
    if (!_textSprite) return;
    _textSprite->setAnchorPoint(Vec2(0.0f, 0.0f));
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty) _textSprite->setBlendFunc(_blendFunc);
    // Label::addChild does nothing, so the label adds its own nodes through Node.
    Node::addChild(_textSprite, 0, Node::INVALID_TAG);
    // The new sprite takes on the label's current colour and opacity, which otherwise reach it
    // only at their next change.
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::alignText() {
    if (!_fontAtlas || _currentUTF16String.empty()) return;

    // updateQuads appends to each page, so quads from the last layout must go first or the old
    // letters would stay.
    for (SpriteBatchNode* batchNode : _batchNodes) batchNode->getTextureAtlas()->removeAllQuads();
    // May render new glyphs and open new pages, so the pages are counted afterwards.
    _fontAtlas->prepareLetterDefinitions(_currentUTF16String);

    const auto pageCount = static_cast<int>(_fontAtlas->getTextures().size());
    for (auto index = static_cast<int>(_batchNodes.size()); index < pageCount; ++index) {
        SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(_fontAtlas->getTexture(index));
        // Stops rather than skips: the entries are found by page number, and a gap would give
        // later pages the wrong batch.
        if (!batchNode) break;
        batchNode->setAnchorPoint(Vec2(0.0f, 1.0f));
        batchNode->setPosition(Vec2::ZERO);
        Node::addChild(batchNode, 0, Node::INVALID_TAG);
        _batchNodes.push_back(batchNode);
    }

    LabelTextFormatter::createStringSprites(this);
    // The first pass measures the text unwrapped. Only when it is wider than the limit, say 200
    // against 150, are lines broken and the letters placed a second time.
    if (_maxLineWidth > 0 && _contentSize.width > static_cast<float>(_maxLineWidth) &&
        LabelTextFormatter::multilineText(this)) {
        LabelTextFormatter::createStringSprites(this);
    }
    // Left-aligned text without a set width already stands where the first pass put it, as does a
    // single line.
    if (_labelWidth > 0 || (_currNumLines > 1 && _hAlignment != TextHAlignment::LEFT)) {
        LabelTextFormatter::alignText(this);
    }

    // Letter sprites handed out earlier follow their letters, or go.
    const auto length = static_cast<int>(_currentUTF16String.length());
    for (SpriteBatchNode* batchNode : _batchNodes) {
        // A copy, because removing a letter below changes the list being walked.
        const Vector<Node*> children = batchNode->getChildren();
        for (Node* child : children) {
            const int tag = child->getTag();
            auto* letter = dynamic_cast<Sprite*>(child);
            // A letter sprite carries its letter's index as its tag. Page batches and the text
            // sprite are children too and are passed over.
            if (tag < 0 || !letter || letter == _textSprite || letter == _shadowNode) continue;
            if (tag >= length || tag >= _limitShowCount) {
                // The text has become shorter than this index, so there is no letter left for the
                // sprite to show.
                batchNode->SpriteBatchNode::removeChild(letter, true);
                continue;
            }
            const FontLetterDefinition& def = _lettersInfo[static_cast<size_t>(tag)].def;
            const Rect rect(def.u, def.v, def.width, def.height);
            letter->setTexture(_fontAtlas->getTexture(def.textureId));
            letter->setTextureRect(rect, false, rect.size);
        }
    }

    updateQuads();
}

// Each letter's quad goes straight to the end of its page's atlas, in the
// label's colour: the image rectangle (u, v, width, height) with its top-left
// corner at the letter's position, as a sprite of that rectangle with the
// anchor (0, 1) placed there would make it.
void Label::updateQuads() {
    const Color4B colour = quadColour(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
    const float scale = contentScale();
    for (int i = 0; i < _limitShowCount; ++i) {
        LetterInfo& letter = _lettersInfo[static_cast<size_t>(i)];
        const FontLetterDefinition& def = letter.def;
        // Placeholders and characters without an image get no quad, so the quad index can fall
        // behind the letter index.
        if (!def.valid) continue;
        const auto page = static_cast<size_t>(def.textureId);
        if (page >= _batchNodes.size()) continue;
        TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
        const ssize_t index = atlas->getTotalQuads();
        // Has to come before getQuads, since growing may move the array. If there is no room, the
        // remaining letters are left out.
        if (!reserveQuads(atlas, index + 1)) break;
        // getLetter needs this to tie a sprite to the quad that already draws the letter.
        letter.atlasIndex = static_cast<int>(index);

        const Texture2D* texture = atlas->getTexture();
        const float wide = static_cast<float>(texture->getPixelsWide());
        const float high = static_cast<float>(texture->getPixelsHigh());
        // Definitions are in points and the texture size is in pixels: u = 10 and width 8 at scale
        // 2 on a page 512 wide give 20/512 and 36/512.
        const float u = def.u * scale;
        const float v = def.v * scale;
        const float left = u / wide;
        const float right = (u + def.width * scale) / wide;
        const float top = v / high;
        const float bottom = (v + def.height * scale) / high;
        const float x0 = letter.position.x;
        // The position is the top-left corner and y grows upwards: at (5, 40) a letter of 8 x 12
        // covers x 5 to 13 and y 28 to 40.
        const float y0 = letter.position.y - def.height;
        const float x1 = def.width + x0;
        const float y1 = def.height + y0;

        V3F_C4B_T2F_Quad& quad = atlas->getQuads()[index];
        quad.bl = {Vec3(x0, y0, 0.0f), colour, {left, bottom}};
        quad.br = {Vec3(x1, y0, 0.0f), colour, {right, bottom}};
        quad.tl = {Vec3(x0, y1, 0.0f), colour, {left, top}};
        quad.tr = {Vec3(x1, y1, 0.0f), colour, {right, top}};
        atlas->addToTotalQuads(1);
    }
}

// Grows the atlas as a batch node grows its own, until `count` quads fit.
bool Label::reserveQuads(TextureAtlas* atlas, ssize_t count) {
    while (atlas->getCapacity() < count) {
        const ssize_t before = atlas->getCapacity();
        // Grows by about a third: 30 becomes 41. The added 1 gets an empty atlas going, and a
        // capacity that did not rise ends the loop.
        if (!atlas->resizeCapacity((before + 1) * 4 / 3) || atlas->getCapacity() <= before) {
            log("Label: the letters' atlas could not grow to %td quads", static_cast<std::ptrdiff_t>(count));
            return false;
        }
    }
    return true;
}

// Called during layout with one index per character. The list only grows, so it may hold entries
// of a longer earlier text; _limitShowCount says how many are current.
bool Label::recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex) {
    if (static_cast<size_t>(spriteIndex) >= _lettersInfo.size()) _lettersInfo.resize(static_cast<size_t>(spriteIndex) + 1);
    LetterInfo& info = _lettersInfo[static_cast<size_t>(spriteIndex)];
    info.def = letterDef;
    info.position = point;
    info.contentSize = Size(letterDef.width, letterDef.height);
    ++_limitShowCount;
    return letterDef.valid;
}

bool Label::recordPlaceholderInfo(int spriteIndex) {
    if (static_cast<size_t>(spriteIndex) >= _lettersInfo.size()) _lettersInfo.resize(static_cast<size_t>(spriteIndex) + 1);
    // A character that draws nothing still takes an entry, so letter indices keep matching
    // positions in the text.
    _lettersInfo[static_cast<size_t>(spriteIndex)].def.valid = false;
    ++_limitShowCount;
    return false;
}

Sprite* Label::getLetter(int letterIndex) {
    // A system-font text is a single image without letters, and a pending change of system font is
    // about to make the label one.
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) return nullptr;
    if (_contentDirty) updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _limitShowCount) return nullptr;
    const LetterInfo& letter = _lettersInfo[static_cast<size_t>(letterIndex)];
    if (!letter.def.valid) return nullptr;
    const auto page = static_cast<size_t>(letter.def.textureId);
    if (page >= _batchNodes.size()) return nullptr;
    SpriteBatchNode* batchNode = _batchNodes[page];

    // Asking for the same letter again gives the same sprite, so changes made to it are kept.
    if (auto* existing = dynamic_cast<Sprite*>(batchNode->getChildByTag(letterIndex))) return existing;

    const Rect rect(letter.def.u, letter.def.v, letter.def.width, letter.def.height);
    Sprite* sprite = Sprite::createWithTexture(_fontAtlas->getTexture(letter.def.textureId), rect);
    if (!sprite) return nullptr;
    sprite->setBatchNode(batchNode);
    // A sprite is placed by its centre, while the record holds the top-left corner: (5, 40) with 8
    // x 12 becomes (9, 34).
    sprite->setPosition(Vec2(letter.position.x + rect.size.width / 2, letter.position.y - rect.size.height / 2));
    sprite->setOpacity(_realOpacity);
    // The letter's quad is in the atlas already; adding the sprite in the usual way would draw it
    // twice.
    batchNode->addSpriteWithoutQuad(sprite, letter.atlasIndex, letterIndex);
    return sprite;
}

void Label::onFontAtlasPurged() {
    if (!_fontAtlas || _currentLabelType != LabelType::TTF) return;
    // Page batches and letter sprites refer to the purged pages, so they are removed before the
    // list of batches is started again.
    removeLabelChildren();
    _batchNodes.clear();
    _batchNodes.push_back(this);
    if (_contentDirty) {
        updateContent();
    } else {
        // The text itself has not changed, so its UTF-16 form and kerning can be used again; only
        // glyphs, pages and quads are rebuilt.
        alignText();
    }
}

// ---- node -------------------------------------------------------------------

std::string Label::getDescription() const {
    std::string utf8;
    StringUtils::UTF16ToUTF8(_currentUTF16String, utf8);
    return StringUtils::format("<Label | Tag = %d, Label = '%s'>", _tag, utf8.c_str());
}

// A distance-field label is scaled on the node to reach its font size. Setters multiply by that
// factor and getters divide by it, so callers see only their own scale: with a factor of 0.5,
// setting 2 stores 1 and reads back as 2.
void Label::setScaleX(float scaleX) { Node::setScaleX(_useDistanceField ? scaleX * _fontScale : scaleX); }
void Label::setScaleY(float scaleY) { Node::setScaleY(_useDistanceField ? scaleY * _fontScale : scaleY); }
void Label::setScale(float scale) { Node::setScale(_useDistanceField ? scale * _fontScale : scale); }
float Label::getScaleX() const { return _useDistanceField ? _scaleX / _fontScale : _scaleX; }
float Label::getScaleY() const { return _useDistanceField ? _scaleY / _fontScale : _scaleY; }

const Size& Label::getContentSize() const {
    auto* self = const_cast<Label*>(this);
    // Comes first because updateFont marks the content as out of date, and the next line then
    // rebuilds it.
    if (_systemFontDirty) self->updateFont();
    if (_contentDirty) self->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    // Called for its effect: it brings the size up to date before the box is worked out from it.
    getContentSize();
    return SpriteBatchNode::getBoundingBox();
}

// Does nothing on purpose: the label's children are its page batches, letters, text sprite and
// shadow, which it adds itself.
void Label::addChild(Node* /*child*/, int /*localZOrder*/, int /*tag*/) {}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    if (isOpacityModifyRGB == _isOpacityModifyRGB) return;
    _isOpacityModifyRGB = isOpacityModifyRGB;
    updateColor();
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is cut to a whole number: 128 under a parent of 128 gives 64.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
    }
}

void Label::updateColor() {
    // Without an atlas there are no quads to paint; a system-font label gets its colour through
    // the text sprite.
    if (!_textureAtlas) return;
    const Color4B colour = quadColour(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
    for (SpriteBatchNode* batchNode : _batchNodes) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        // Writes the colour into the existing quads, so a fade needs no new layout.
        paintQuads(atlas, atlas->getTotalQuads(), colour);
    }
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // Keeps setFontAtlas from replacing this choice, and makes later text sprites take it on.
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
    }
}

}  // namespace ge
