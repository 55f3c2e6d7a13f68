/*
 * Lays out a label's text through records, one for each character reached, that the functions
 * share in the label's _lettersInfo and _limitShowCount. createStringSprites moves a pen over the
 * text and fills the records; multilineText reads them to decide where lines break and rewrites
 * the text itself. After that the records belong to the old text, so createStringSprites has to
 * run again before alignText, which shifts the x of finished lines within the content width.
 */
#include "text/LabelTextFormatter.h"

#include <vector>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/Services.h"
#include "text/Label.h"

namespace ge {

bool LabelTextFormatter::createStringSprites(Label* label) {
    // Reset before the empty check, so that an empty text leaves no earlier count behind.
    label->_limitShowCount = 0;
    const std::u16string& text = label->_currentUTF16String;
    if (text.empty()) return false;

    const float scale = Services::getInstance()->getContentScaleFactor();
    const float lineHeight = label->_commonLineHeight;
    float totalHeight = lineHeight * static_cast<float>(label->_currNumLines);
    float penX = 0.0f;
    float penY = totalHeight;
    float longestLine = 0.0f;

    if (label->_labelHeight > 0) {
        const float labelHeightPixel = static_cast<float>(label->_labelHeight) * scale;
        if (totalHeight > labelHeightPixel && lineHeight > 0.0f) {
            // Only whole lines count: 3 lines of 20 in a height of 50 give int(2.5) = 2, so
            // totalHeight falls from 60 to 40. CENTER then starts the pen at (50 + 40) / 2 = 45,
            // leaving 5 above and 5 below.
            totalHeight = lineHeight * static_cast<float>(static_cast<int>(labelHeightPixel / lineHeight));
        }
        switch (label->_vAlignment) {
            case TextVAlignment::TOP: penY = labelHeightPixel; break;
            case TextVAlignment::CENTER: penY = (labelHeightPixel + totalHeight) / 2.0f; break;
            case TextVAlignment::BOTTOM: penY = totalHeight; break;
        }
    }

    FontAtlas* atlas = label->_fontAtlas;
    FontLetterDefinition def;
    int advance = 0;
    const auto length = static_cast<int>(text.length());
    for (int i = 0; i < length; ++i) {
        const char16_t unit = text[static_cast<size_t>(i)];
        // A line feed is no letter: the last letter's size still ends the
        // content when the text ends with one.
        if (unit == u'\n') {
            label->recordPlaceholderInfo(i);
            penY -= lineHeight;
            // The pen is at the top of the next line, which needs a full lineHeight below it. From
            // 45 with lines of 20 it goes to 25, then 5, and the layout stops; later characters
            // get no records.
            if (penY < lineHeight) break;
            penX = 0.0f;
            continue;
        }

        int offsetX = -1;
        int offsetY = -1;
        advance = -1;
        if (atlas->getLetterDefinitionForChar(unit, def)) {
            offsetX = static_cast<int>(def.offsetX);
            offsetY = static_cast<int>(def.offsetY);
            advance = def.xAdvance;
        }

        const int kerning = label->kerningAt(i);
        const Vec2 position((penX + static_cast<float>(offsetX + kerning)) / scale,
                            (penY - static_cast<float>(offsetY)) / scale);
        if (!label->recordLetterInfo(position, def, i)) {
            log("WARNING: can't find letter definition in font file for letter: %c", static_cast<int>(unit));
            continue;
        }
        penX += static_cast<float>(advance + kerning);
        if (longestLine < penX) longestLine = penX;
        // Added after longestLine is measured, so the spacing behind a line's last letter does not
        // widen the content: two advances of 10 with spacing 3 give 23, not 26.
        penX += label->_additionalKerning;
    }

    // A last letter wider than its advance is not cut off.
    const float lastWidth = def.width * scale;
    Size size;
    // With longestLine 50, advance 10 and lastWidth 12 the width is 50 - 10 + 12 = 52.
    size.width = static_cast<float>(advance) < lastWidth ? longestLine - static_cast<float>(advance) + lastWidth
                                                         : longestLine;
    size.height = totalHeight;
    if (label->_labelHeight > 0) size.height = static_cast<float>(label->_labelHeight) * scale;
    label->setContentSize(Size(size.width / scale, size.height / scale));
    return true;
}

namespace {

void append(std::vector<char16_t>& to, const std::vector<char16_t>& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

// Walks text and records by the same index and gathers letters in word, which moves to output at a
// space or a break. Widths come from the existing layout, so createStringSprites must have run on
// this very text.
bool LabelTextFormatter::multilineText(Label* label) {
    const int limit = label->_limitShowCount;
    const std::u16string& text = label->_currentUTF16String;
    std::vector<char16_t> output;
    output.reserve(static_cast<size_t>(limit));
    std::vector<char16_t> word;
    word.reserve(25);

    bool atStartOfWord = false;
    bool atStartOfLine = false;
    float startOfWord = -1.0f;
    float startOfLine = -1.0f;
    int skip = 0;
    const float scaleX = label->getScaleX();
    const auto lineWidth = static_cast<float>(label->_maxLineWidth);

    auto endLine = [&]() {
        atStartOfWord = atStartOfLine = false;
        startOfWord = startOfLine = -1.0f;
    };

    for (int j = 0; j + skip < limit; ++j) {
        const Label::LetterInfo* info = &label->_lettersInfo[static_cast<size_t>(j + skip)];
        int skipped = 0;
        int t = j + skip;
        // Line feeds met here end the line and stay in the text; other characters whose record is
        // not valid are passed over and do not reach output.
        while (!info->def.valid) {
            ++skipped;
            t = j + skip + skipped;
            if (text[static_cast<size_t>(t - 1)] == u'\n') {
                StringUtils::trimUTF16Vector(word);
                word.push_back(u'\n');
                append(output, word);
                word.clear();
                endLine();
            }
            if (t >= limit) break;
            info = &label->_lettersInfo[static_cast<size_t>(t)];
        }
        skip += skipped;
        t = j + skip;
        if (t >= limit) break;

        const char16_t character = text[static_cast<size_t>(t)];
        if (!atStartOfWord) {
            startOfWord = info->position.x * scaleX;
            atStartOfWord = true;
        }
        if (!atStartOfLine) {
            startOfLine = startOfWord;
            atStartOfLine = true;
        }

        const bool space = StringUtils::isUnicodeSpace(character);
        const bool cjk = !space && StringUtils::isCJKUnicode(character);
        if (space || (!word.empty() && StringUtils::isCJKUnicode(word.back()) && !cjk)) {
            if (space) word.push_back(character);
            append(output, word);
            word.clear();
            atStartOfWord = false;
            startOfWord = -1.0f;
            if (!space) word.push_back(character);
            continue;
        }

        const float right = (info->position.x + info->contentSize.width) * scaleX;
        // Measured from the line's first letter, which the old layout may have placed anywhere:
        // from 60 to 150 takes 90 of a lineWidth of 100, while from 60 to 165 takes 105 and
        // breaks.
        if (right - startOfLine <= lineWidth) {
            word.push_back(character);
            continue;
        }

        if (cjk || label->_lineBreakWithoutSpaces) {
            StringUtils::trimUTF16Vector(word);
            // On the second visit to the same character word is empty, so j cannot step back again
            // and the loop moves on.
            if (!word.empty()) {
                --j;  // this character starts the next line
            } else {
                word.push_back(character);  // alone wider than the line: a line of its own
            }
            word.push_back(u'\n');
            append(output, word);
            word.clear();
            endLine();
        } else {
            // The word moves whole to the next line.
            word.push_back(character);
            // With nothing but spaces before the word no line feed goes in, so the text does not
            // open with an empty line.
            if (StringUtils::getIndexOfLastNotChar16(output, u' ') != -1) {
                StringUtils::trimUTF16Vector(output);
            } else {
                output.clear();
            }
            if (!output.empty()) output.push_back(u'\n');
            // atStartOfWord stays set, so the next letter takes startOfWord, not its own x, as the
            // start of the line.
            atStartOfLine = false;
            startOfLine = -1.0f;
        }
    }
    append(output, word);

    label->_currentUTF16String.assign(output.begin(), output.end());
    // Line count and kernings both follow from the text just replaced; kernings are looked up by
    // character index, which the new line feeds shift.
    label->computeStringNumLines();
    label->computeHorizontalKernings(label->_currentUTF16String);
    return true;
}

bool LabelTextFormatter::alignText(Label* label) {
    const std::u16string& text = label->_currentUTF16String;
    const float contentWidth = label->_contentSize.width;
    if (static_cast<float>(label->_labelWidth) > contentWidth) {
        // Widened first, so that lines align within the label's full width: at 200, a line of 80
        // shifts by 60 for CENTER and by 120 for RIGHT.
        label->setContentSize(Size(static_cast<float>(label->_labelWidth), label->_contentSize.height));
    }
    const float width = label->_contentSize.width;

    int lineStart = 0;
    int lineNumber = 0;
    int lineLength = 0;
    const auto length = static_cast<int>(text.length());
    // One round past the end, with unit 0, closes a last line that has no line feed.
    for (int c = 0; c <= length; ++c) {
        const char16_t unit = c < length ? text[static_cast<size_t>(c)] : 0;
        if (unit != u'\n' && unit != 0) {
            ++lineLength;
            continue;
        }
        if (lineLength == 0) {
            ++lineNumber;
            continue;
        }
        // Each line feed has a record of its own, hence the line number.
        const int last = lineStart + lineLength - 1 + lineNumber;
        // Lines the layout did not reach have no records.
        if (last >= label->_limitShowCount) break;
        // In "ab\ncde" the second line has lineStart 2, lineLength 3 and lineNumber 1, so last is
        // 2 + 3 - 1 + 1 = 5, the index of the e.
        const Label::LetterInfo& lastLetter = label->_lettersInfo[static_cast<size_t>(last)];
        if (lastLetter.def.valid) {
            const float lineWidth = lastLetter.position.x + lastLetter.contentSize.width;
            float shift = 0.0f;
            switch (label->_hAlignment) {
                case TextHAlignment::CENTER: shift = width / 2.0f - lineWidth / 2.0f; break;
                case TextHAlignment::RIGHT: shift = width - lineWidth; break;
                case TextHAlignment::LEFT: break;
            }
            if (shift != 0.0f) {
                for (int k = 0; k < lineLength; ++k) {
                    label->_lettersInfo[static_cast<size_t>(lineStart + k + lineNumber)].position.x += shift;
                }
            }
        }
        lineStart += lineLength;
        ++lineNumber;
        lineLength = 0;
    }
    return true;
}

}  // namespace ge
