/*
 * Reads the tutorial's three lists and then checks them against a board size and the string table.
 * read tests only that each member is a list, so check must follow before the entries are used: it
 * proves their types, ranges and texts. It stops at the first fault and names the entry in its
 * message, such as next_fruit[2][0].
 */
#include "model/GuideScript.h"

#include <cmath>
#include <set>

#include "common/Localization.h"
#include "model/Piece.h"

namespace {

// The member as a whole number; false when it is missing or not one.
bool wholeNumber(const ge::ValueMap& map, const char* key, int* out) {
    // On failure the caller's number is left as it was.
    auto it = map.find(key);
    if (it == map.end()) return false;
    const ge::Value& value = it->second;
    switch (value.getType()) {
        case ge::Value::Type::INTEGER:
            *out = value.asInt();
            return true;
        case ge::Value::Type::FLOAT:
        case ge::Value::Type::DOUBLE: {
            const double d = value.asDouble();
            // 3.0 passes and 3.5 does not. The finite test and the limit of a million keep the
            // cast below within the range of int.
            if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e6) return false;
            *out = static_cast<int>(d);
            return true;
        }
        default:
            // A number written as a string, such as "3", ends up here and is refused.
            return false;
    }
}

bool readList(const ge::ValueMap& map, const char* key, ge::ValueVector* out) {
    // Cleared first, so a second read leaves nothing of the first when the member is missing.
    out->clear();
    auto it = map.find(key);
    if (it == map.end()) return true;
    if (it->second.getType() != ge::Value::Type::VECTOR) return false;
    *out = it->second.asValueVector();
    return true;
}

std::string where(const char* list, size_t index) { return std::string(list) + "[" + std::to_string(index) + "]"; }

// A piece entry: a level the board knows and a cell of the board.
bool checkPiece(const ge::Value& entry, bool bubble, int rows, int cols, int* cell, std::string* problem,
                const std::string& name) {
    if (entry.getType() != ge::Value::Type::MAP) {
        *problem = name + " is not an object";
        return false;
    }
    const ge::ValueMap& map = entry.asValueMap();
    int level = 0, r = 0, c = 0;
    // The tests run left to right, so the level is compared only once it has been read. In a
    // bubble, TOP is refused but WILDCARD passes.
    if (!wholeNumber(map, "level", &level) || level < PieceLevel::FIRST || level > PieceLevel::WILDCARD ||
        (bubble && level == PieceLevel::TOP)) {
        *problem = name + " has no known piece level";
        return false;
    }
    if (!wholeNumber(map, "r", &r) || !wholeNumber(map, "c", &c) || r < 0 || r >= rows || c < 0 || c >= cols) {
        *problem = name + " names a cell outside the board";
        return false;
    }
    *cell = c + r * cols;
    return true;
}

}  // namespace

bool GuideScript::read(const ge::ValueMap& map) {
    // The first bad member ends the reading, and the lists after it keep their old content. The
    // object should not be used after a false.
    return readList(map, "first_fruit", &firstFruit) && readList(map, "next_fruit", &nextFruit) &&
           readList(map, "touchable", &touchable);
}

// Used both by check and by the board when it shows a step, so the key that was checked is the key
// looked up. A "sec" of "3" gives "guide_des_3"; without "sec" the prefix alone is the key.
std::string GuideScript::textKey(const ge::Value& step) {
    const ge::ValueMap& map = step.getType() == ge::Value::Type::MAP ? step.asValueMap() : ge::ValueMapNull;
    auto it = map.find("sec");
    return TEXT_KEY_PREFIX + (it == map.end() ? std::string() : it->second.asString());
}

// The message is written without a null test, so problem must point to a string.
bool GuideScript::check(int rows, int cols, std::string* problem) const {
    std::set<int> opening;
    for (size_t i = 0; i < firstFruit.size(); ++i) {
        int cell = 0;
        if (!checkPiece(firstFruit[i], false, rows, cols, &cell, problem, where("first_fruit", i))) return false;
        // Cells are numbered c + r * cols: on 6 columns, row 2 and column 3 give 3 + 12 = 15. The
        // insert fails when that number is already in the set.
        if (!opening.insert(cell).second) {
            *problem = where("first_fruit", i) + " stands on a cell taken before";
            return false;
        }
    }
    for (size_t i = 0; i < nextFruit.size(); ++i) {
        if (nextFruit[i].getType() != ge::Value::Type::VECTOR) {
            *problem = where("next_fruit", i) + " is not a list";
            return false;
        }
        const ge::ValueVector& step = nextFruit[i].asValueVector();
        for (size_t j = 0; j < step.size(); ++j) {
            // Needed for the call but not compared: whether a cell is free in a later step depends
            // on the moves made before it.
            int cell = 0;
            if (!checkPiece(step[j], true, rows, cols, &cell, problem, where("next_fruit", i) + where("", j))) {
                return false;
            }
        }
    }
    const ge::Localization* texts = ge::Localization::getInstance();
    for (size_t i = 0; i < touchable.size(); ++i) {
        const std::string name = where("touchable", i);
        if (touchable[i].getType() != ge::Value::Type::MAP) {
            *problem = name + " is not an object";
            return false;
        }
        const ge::ValueMap& map = touchable[i].asValueMap();
        int r = 0, c = 0;
        // An entry without a whole "r" and "c" is reported as naming a cell outside the board.
        const bool numbers = wholeNumber(map, "r", &r) && wholeNumber(map, "c", &c);
        // Both must be -1. A step with r -1 and c 2 is not "none" and fails the range test.
        const bool none = numbers && r == -1 && c == -1;
        // Written as i + 1, because size() - 1 would wrap around on an unsigned zero.
        const bool last = i + 1 == touchable.size();
        if (!numbers || (none && !last) || (!none && (r < 0 || r >= rows || c < 0 || c >= cols))) {
            *problem = name + (none ? " names no cell but is not the last step" : " names a cell outside the board");
            return false;
        }
        const std::string key = textKey(touchable[i]);
        // A missing text refuses the script at the start, not in the middle of the tutorial.
        if (!texts->hasString(key)) {
            *problem = name + " has no text: \"" + key + "\" is not in the string table";
            return false;
        }
    }
    return true;
}
