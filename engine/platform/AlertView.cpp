/*
 * Lays out one alert completely at creation; afterwards the class changes just the visibility of
 * the pressed look, so a new frame needs a new view. init turns the point sizes into whole pixels,
 * shares the window's height between title and message by measuring them through Device, and adds
 * the shapes and labels as children from back to front. Because the node's scale undoes the
 * view's, the children are placed in pixels from the lower left corner of the visible area, with y
 * growing upward.
 */
#include "platform/AlertView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Device.h"
#include "scene/DrawNode.h"
#include "text/Label.h"

namespace ge {

namespace {

// Sizes in points; the view's content scale factor turns them into pixels.
constexpr float kWindowMargin = 16;  // the least room between panel and window edge
constexpr float kMaxPanelWidth = 360;
constexpr float kPadding = 16;
constexpr float kTitleGap = 6;  // between title and message
constexpr float kButtonHeight = 44;
constexpr float kCornerRadius = 12;
constexpr float kTitleSize = 17;
constexpr float kButtonSize = 17;
// The message's sizes, tried in turn until the panel fits the window.
constexpr float kMessageSizes[] = {14, 13, 12, 11};

const char* const kFont = AlertView::FONT_NAME;
const Color4F kBackdrop(0, 0, 0, 0.4f);  // premultiplied
const Color4F kPanel(0.96f, 0.96f, 0.96f, 1);
const Color4F kSeparator(0.78f, 0.78f, 0.8f, 1);
const Color4F kPressed(0.86f, 0.86f, 0.87f, 1);
const Color4B kTitleColor(20, 20, 20, 255);
const Color4B kMessageColor(50, 50, 50, 255);
const Color4B kButtonColor(0, 110, 230, 255);

// A rectangle with its top and bottom corners rounded by the given radii,
// as a convex polygon.
std::vector<Vec2> roundedRect(const Rect& r, float top, float bottom) {
    std::vector<Vec2> points;
    const int steps = 6;
    // Adds one corner, sweeping a quarter turn from the angle `from` in six steps, or a single
    // point when the radius is 0. The centre lies one radius inward, on the side told by the
    // rectangle's middle: for x from 0 to 100 and radius 12 it is 88 at the right and 12 at the
    // left. The calls below go counter-clockwise from the top right, which keeps the outline in
    // order.
    auto corner = [&](float cx, float cy, float radius, float from) {
        if (radius <= 0) {
            points.emplace_back(cx, cy);
            return;
        }
        const float centreX = cx + (cx > (r.getMinX() + r.getMaxX()) / 2 ? -radius : radius);
        const float centreY = cy + (cy > (r.getMinY() + r.getMaxY()) / 2 ? -radius : radius);
        for (int i = 0; i <= steps; ++i) {
            const float angle = from + static_cast<float>(M_PI / 2) * static_cast<float>(i) / steps;
            points.emplace_back(centreX + radius * std::cos(angle), centreY + radius * std::sin(angle));
        }
    };
    const float pi = static_cast<float>(M_PI);
    corner(r.getMaxX(), r.getMaxY(), top, 0);
    corner(r.getMinX(), r.getMaxY(), top, pi / 2);
    corner(r.getMinX(), r.getMinY(), bottom, pi);
    corner(r.getMaxX(), r.getMinY(), bottom, 3 * pi / 2);
    return points;
}

void fill(DrawNode* node, const std::vector<Vec2>& polygon, const Color4F& color) {
    node->drawPolygon(polygon.data(), static_cast<int>(polygon.size()), color, 0, Color4F());
}

// A font size in whole pixels.
float pixelSize(float points, float contentScale) { return std::max(1.0f, std::round(points * contentScale)); }

// The label is anchored at its top left corner, so init can stack texts downward from a running
// top edge. The zero height leaves the label as tall as its wrapped text, and init reads that
// height back.
Label* textLabel(const std::string& text, float size, float width, const Color4B& color) {
    Label* label =
        Label::createWithSystemFont(text, kFont, size, Size(width, 0), TextHAlignment::CENTER, TextVAlignment::TOP);
    label->setTextColor(color);
    label->setAnchorPoint(Vec2(0, 1));
    return label;
}

// The height of the text wrapped at `width` in the alerts' font.
float heightOf(const std::string& text, float size, float width) {
    return Device::measureText(text, kFont, static_cast<int>(size), Size(width, 0)).height;
}

// The text, or when it is taller than `height` its longest beginning that
// fits with "…" after it (empty when not even that fits).
std::string fitted(const std::string& text, float size, float width, float height) {
    if (heightOf(text, size, width) <= height) return text;
    const char* const ellipsis = "\u2026";
    // Where each character begins; a cut falls only there.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        // In UTF-8 every byte after a character's first has the form 10xxxxxx. Of the two bytes C3
        // A9 only C3 is recorded, so a cut never splits the pair.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    // `kept` is a number of characters: starts[kept] is the byte where the next one begins, so the
    // substring before it holds exactly that many.
    auto fits = [&](size_t kept) { return heightOf(text.substr(0, starts[kept]) + ellipsis, size, width) <= height; };
    // Testing the ellipsis alone first makes the search's lower bound true from the start.
    if (starts.empty() || !fits(0)) return std::string();
    size_t low = 0;  // fits
    // At least one character is dropped, since the whole text is already known to be too tall.
    size_t high = starts.size() - 1;
    while (low < high) {
        // Rounding up makes the loop end: with low 3 and high 4 the middle is 4, and either
        // outcome closes the range. Rounding down would give 3 and could leave low at 3 for ever.
        const size_t middle = (low + high + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return text.substr(0, starts[low]) + ellipsis;
}

}  // namespace

AlertView* AlertView::create(const Alert& alert, const Frame& frame) {
    auto* view = new AlertView();
    if (view->init(alert, frame)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Must name the same sizes that init uses, or the prepared ones would not serve the alert. Sizes
// that coincide are listed once: at scale 1 the title and the button share 17, which gives 17, 14,
// 13, 12 and 11.
std::vector<int> AlertView::fontSizes(float contentScale) {
    std::vector<int> sizes;
    for (float points : {kTitleSize, kButtonSize, kMessageSizes[0], kMessageSizes[1], kMessageSizes[2],
                         kMessageSizes[3]}) {
        const int size = static_cast<int>(pixelSize(points, contentScale));
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
    return sizes;
}

bool AlertView::init(const Alert& alert, const Frame& frame) {
    if (!Node::init()) return false;
    const float width = std::floor(frame.visible.size.width * frame.scaleX);
    const float height = std::floor(frame.visible.size.height * frame.scaleY);
    // This comes before the divisions by the scales below. A visible area under one pixel on
    // either axis is refused too.
    if (width < 1 || height < 1 || frame.scaleX <= 0 || frame.scaleY <= 0 || frame.contentScale <= 0) return false;
    _frame = frame;
    setPosition(frame.visible.origin);
    setScaleX(1 / frame.scaleX);
    setScaleY(1 / frame.scaleY);
    setContentSize(Size(width, height));

    // Lengths in pixels.
    const float s = frame.contentScale;
    const float margin = std::round(kWindowMargin * s);
    const float padding = std::round(kPadding * s);
    const float titleGap = std::round(kTitleGap * s);
    const float buttonHeight = std::round(kButtonHeight * s);
    const float cornerRadius = std::round(kCornerRadius * s);
    // The separator stays at least one pixel thick, even at a scale that would round it to 0.
    const float line = std::max(1.0f, std::round(s));
    // In a window 320 pixels wide at content scale 1 the panel gets min(360, 320 - 32) = 288 and
    // the texts 256. The lower bounds of 1 keep the widths positive in a very narrow window.
    const float panelWidth = std::max(1.0f, std::min(std::round(kMaxPanelWidth * s), width - 2 * margin));
    const float textWidth = std::max(1.0f, panelWidth - 2 * padding);
    const float fixed = 2 * padding + line + buttonHeight;

    // The texts share what the window leaves beside the fixed parts, the
    // title served first; the message takes the largest size that fits, and
    // what does not fit at the smallest is cut.
    float available = std::floor(std::max(0.0f, height - 2 * margin) - fixed);
    const float titleSize = pixelSize(kTitleSize, s);
    const std::string title = fitted(alert.title, titleSize, textWidth, available);
    if (!title.empty()) {
        _title = textLabel(title, titleSize, textWidth, kTitleColor);
        available -= _title->getContentSize().height + titleGap;
    }
    float size = pixelSize(kMessageSizes[0], s);
    for (float candidate : kMessageSizes) {
        size = pixelSize(candidate, s);
        // When no size fits, the loop runs out with the smallest still in `size`, and fitted cuts
        // the message at that size.
        if (heightOf(alert.message, size, textWidth) <= available) break;
    }
    const std::string message = fitted(alert.message, size, textWidth, available);
    if (!message.empty()) _message = textLabel(message, size, textWidth, kMessageColor);
    const float titleHeight = _title ? _title->getContentSize().height : 0;
    const float messageHeight = _message ? _message->getContentSize().height : 0;
    const float textGap = _title && _message ? titleGap : 0;

    const float panelHeight = fixed + titleHeight + textGap + messageHeight;
    // Rounding the origin down keeps the panel on whole pixels when the spare room is odd: a panel
    // of 360 in a width of 1001 starts at 320, not 320.5.
    _panelRect = Rect(std::floor((width - panelWidth) / 2), std::floor((height - panelHeight) / 2), panelWidth,
                      panelHeight);
    _buttonRect = Rect(_panelRect.origin.x, _panelRect.origin.y, panelWidth, buttonHeight);

    DrawNode* shapes = DrawNode::create();
    fill(shapes, roundedRect(Rect(0, 0, width, height), 0, 0), kBackdrop);
    fill(shapes, roundedRect(_panelRect, cornerRadius, cornerRadius), kPanel);
    fill(shapes, roundedRect(Rect(_panelRect.origin.x, _buttonRect.getMaxY(), panelWidth, line), 0, 0), kSeparator);
    addChild(shapes);
    _pressedLook = DrawNode::create();
    // Only the lower corners are rounded, to follow the panel's foot. Being added after the panel
    // and before the button's label, this shape covers the first and not the second.
    fill(_pressedLook, roundedRect(_buttonRect, 0, cornerRadius), kPressed);
    _pressedLook->setVisible(false);
    addChild(_pressedLook);

    float top = _panelRect.getMaxY() - padding;
    const float textX = _panelRect.origin.x + padding;
    if (_title) {
        _title->setPosition(Vec2(textX, top));
        addChild(_title);
        top -= titleHeight + textGap;
    }
    if (_message) {
        _message->setPosition(Vec2(textX, top));
        addChild(_message);
    }
    _buttonLabel = textLabel(alert.button, pixelSize(kButtonSize, s), panelWidth, kButtonColor);
    const float buttonTextHeight = _buttonLabel->getContentSize().height;
    // The position is the text's top edge. For a button 44 high and text 20 high it is 32 above
    // the button's foot, leaving 12 above and 12 below the text.
    _buttonLabel->setPosition(
        Vec2(_buttonRect.origin.x, _buttonRect.origin.y + std::floor((buttonHeight + buttonTextHeight) / 2)));
    addChild(_buttonLabel);
    return true;
}

// The conversion undoes the node's position and scale, turning design points into the pixels of
// _buttonRect: with a visible origin of 0 and a scale of 2, x = 50 becomes 100.
bool AlertView::isOnButton(const Vec2& scenePoint) const {
    return _buttonRect.containsPoint(convertToNodeSpace(scenePoint));
}

void AlertView::setButtonPressed(bool pressed) { _pressedLook->setVisible(pressed); }

bool AlertView::isButtonPressed() const { return _pressedLook->isVisible(); }

}  // namespace ge
