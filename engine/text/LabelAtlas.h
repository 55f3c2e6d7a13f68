#pragma once
// A light text node over a character map: one quad per byte of its string
// in a single row, no layout. The director's statistics lines are such
// labels. Main thread only.
#include <string>

#include "sprites/AtlasNode.h"
#include "text/LabelProtocol.h"

namespace ge {

class Texture2D;

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // An uninitialised label (empty string), autoreleased.
    static LabelAtlas* create();

    // False (with a log line) for a cell size of 0 or less or a string longer
    // than an atlas can hold.
    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);

    // A string longer than an atlas can hold is refused with a log line.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;
    std::string getDescription() const override;

protected:
    LabelAtlas() = default;

    std::string _string;
    char _mapStartChar = 0;
};

}  // namespace ge
