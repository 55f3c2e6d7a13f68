/*
 * Turns the JSON text of an armature into a Description. Each JSON object is wrapped in a Fields
 * that knows its path in the text, and the nested readers share one error string: empty means no
 * fault so far, and the first fault recorded is the one reported. Once everything is read without
 * a fault, the frame durations are worked out, and then the names and display numbers that refer
 * to bones are checked. Numbers read as doubles are rounded to seven decimals on the way in, the
 * precision in which they are later written as text.
 */
#include "armature_gen/ArmatureDescription.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace armature_gen {

namespace {

using rapidjson::Value;

// Reads fields of one JSON object, remembering the first fault.
class Fields {
public:
    // A value that is not an object is a fault at once; the readers called afterwards then find no
    // keys and leave their targets alone.
    Fields(const Value& object, std::string where, std::string& error)
        : _object(object), _where(std::move(where)), _error(error) {
        if (!object.IsObject()) fail("", "must be an object");
    }

    // Looks at the shared error, so a fault in a nested object also makes the enclosing Fields not
    // ok.
    bool ok() const { return _error.empty(); }
    const std::string& where() const { return _where; }

    // A key set to null counts as absent. The object test comes first because FindMember may only
    // be called on an object.
    const Value* find(const char* key) const {
        if (!_object.IsObject()) return nullptr;
        const auto member = _object.FindMember(key);
        return member == _object.MemberEnd() || member->value.IsNull() ? nullptr : &member->value;
    }

    // An absent optional key leaves the target as it was, so the defaults in the structs hold. The
    // other readers do the same.
    void string(const char* key, std::string& target, bool required = false) {
        const Value* value = find(key);
        if (!value) {
            if (required) fail(key, "is missing");
        } else if (!value->IsString()) {
            fail(key, "must be a string");
        } else {
            target = value->GetString();
        }
    }

    void number(const char* key, double& target) {
        const Value* value = find(key);
        if (!value) return;
        if (!value->IsNumber()) return fail(key, "must be a number");
        target = round7(value->GetDouble());
    }

    void integer(const char* key, int& target) {
        const Value* value = find(key);
        if (!value) return;
        // IsInt holds only for whole numbers that fit an int and are written without a fraction: 3
        // passes, 3.0 is refused.
        if (!value->IsInt()) return fail(key, "must be an integer");
        target = value->GetInt();
    }

    void boolean(const char* key, bool& target) {
        const Value* value = find(key);
        if (!value) return;
        if (!value->IsBool()) return fail(key, "must be true or false");
        target = value->GetBool();
    }

    // An array of exactly `count` numbers (any count when 0).
    bool numbers(const char* key, std::vector<double>& target, size_t count = 0) {
        // False means that the key is absent or faulty, and only the second sets the error.
        // Callers use the target only after true.
        const Value* value = find(key);
        if (!value) return false;
        if (!value->IsArray() || (count && value->Size() != count)) {
            fail(key, count ? "must be an array of " + std::to_string(count) + " numbers" : "must be an array of numbers");
            return false;
        }
        // Cleared first, so that a caller can use one vector for several keys in turn.
        target.clear();
        for (const Value& item : value->GetArray()) {
            if (!item.IsNumber()) {
                fail(key, "must hold numbers only");
                return false;
            }
            target.push_back(round7(item.GetDouble()));
        }
        return true;
    }

    // Calls each(element, index) for the elements of an array.
    template <class Each>
    void array(const char* key, Each each) {
        const Value* value = find(key);
        if (!value) return;
        if (!value->IsArray()) return fail(key, "must be an array");
        // Stops at the first fault, including one that each() recorded through another Fields with
        // the same error string.
        for (rapidjson::SizeType i = 0; i < value->Size() && ok(); ++i) each((*value)[i], static_cast<int>(i));
    }

    void fail(const std::string& key, const std::string& message) {
        // With where "bones[2]", the key "name" and "is missing" give "bones[2].name is missing";
        // an empty key names the object itself. Later faults are dropped.
        if (_error.empty()) _error = _where + (key.empty() ? "" : "." + key) + " " + message;
    }

private:
    // The JSON value and the error string are borrowed and must outlive this object; the path is
    // its own copy.
    const Value& _object;
    std::string _where;
    std::string& _error;
};

// Absent keys keep the pose's defaults, offsets and skews of 0 and scales of 1. A skin has no z
// order, so its caller passes false.
void readPose(Fields& fields, Pose& pose, bool withZ = true) {
    fields.number("x", pose.x);
    fields.number("y", pose.y);
    if (withZ) fields.integer("z", pose.z);
    fields.number("kX", pose.skewX);
    fields.number("kY", pose.skewY);
    fields.number("cX", pose.scaleX);
    fields.number("cY", pose.scaleY);
}

void readColour(Fields& fields, Colour& colour, std::string& error) {
    const Value* value = fields.find("color");
    if (!value) return;
    Fields channels(*value, fields.where() + ".color", error);
    channels.integer("a", colour.a);
    channels.integer("r", colour.r);
    channels.integer("g", colour.g);
    channels.integer("b", colour.b);
    // The key's presence is what counts: {"r": 0} gives a = 255, r = 0, g = 255, b = 255, and even
    // an empty object marks the colour as set.
    colour.set = true;
}

void readSheetFrame(const Value& json, const std::string& where, SheetFrame& frame, std::string& error) {
    Fields fields(json, where, error);
    fields.string("name", frame.name, true);
    fields.string("image", frame.image);
    fields.string("shape", frame.shape);
    std::vector<double> numbers;
    if (fields.numbers("size", numbers, 2)) {
        // Numbers are read as doubles, and the cast drops the fraction: 12.9 becomes 12.
        frame.width = static_cast<int>(numbers[0]);
        frame.height = static_cast<int>(numbers[1]);
    }
    if (fields.numbers("fill", numbers, 4)) {
        for (int i = 0; i < 4; ++i) frame.rgba[i] = static_cast<int>(numbers[i]);
    }
    if (fields.numbers("pivot", numbers, 2)) {
        frame.pivotX = numbers[0];
        frame.pivotY = numbers[1];
    }
    fields.array("contours", [&](const Value& contour, int c) {
        // The return leaves only this lambda; array() then sees the recorded fault and stops the
        // loop.
        if (!contour.IsArray()) return fields.fail("contours[" + std::to_string(c) + "]", "must be an array of [x, y]");
        frame.contours.emplace_back();
        for (const Value& vertex : contour.GetArray()) {
            if (!vertex.IsArray() || vertex.Size() != 2 || !vertex[0].IsNumber() || !vertex[1].IsNumber()) {
                return fields.fail("contours[" + std::to_string(c) + "]", "must be an array of [x, y]");
            }
            frame.contours.back().push_back({round7(vertex[0].GetDouble()), round7(vertex[1].GetDouble())});
        }
    });
    // The checks below judge values, which mean something only once all the fields have been read
    // with the right types.
    if (!fields.ok()) return;
    if (frame.shape != "rect" && frame.shape != "ellipse") fields.fail("shape", "must be \"rect\" or \"ellipse\"");
    // Width and height start at 0, so a missing size is caught here as well. With an image the
    // size may be left out.
    if (frame.image.empty() && (frame.width <= 0 || frame.height <= 0)) fields.fail("size", "must be given (w, h > 0) without an image");
}

// The first key found decides the kind: "frame" before "armature" before "particle". The others
// are then ignored, and so is a "skin" on anything but a sprite.
void readDisplay(const Value& json, const std::string& where, Display& display, std::string& error) {
    Fields fields(json, where, error);
    if (fields.find("frame")) {
        display.kind = Display::SPRITE;
        fields.string("frame", display.name);
        if (const Value* skin = fields.find("skin")) {
            Fields skinFields(*skin, where + ".skin", error);
            readPose(skinFields, display.skin, false);
        }
    } else if (fields.find("armature")) {
        display.kind = Display::ARMATURE;
        fields.string("armature", display.name);
    } else if (fields.find("particle")) {
        display.kind = Display::PARTICLE;
        fields.string("particle", display.name);
    } else {
        fields.fail("", "needs \"frame\", \"armature\" or \"particle\"");
    }
}

void readBone(const Value& json, const std::string& where, Bone& bone, std::string& error) {
    Fields fields(json, where, error);
    fields.string("name", bone.name, true);
    fields.string("parent", bone.parent);
    readPose(fields, bone.pose);
    readColour(fields, bone.colour, error);
    fields.array("displays", [&](const Value& display, int i) {
        // The element is added first and filled in place. The reference from back() stays good
        // because nothing else grows the vector during the call.
        bone.displays.emplace_back();
        readDisplay(display, where + ".displays[" + std::to_string(i) + "]", bone.displays.back(), error);
    });
}

void readKeyFrame(const Value& json, const std::string& where, KeyFrame& frame, std::string& error) {
    Fields fields(json, where, error);
    // Without "at" the frame keeps the index that readTrack put there before the call.
    fields.integer("at", frame.index);
    readPose(fields, frame.pose);
    readColour(fields, frame.colour, error);
    fields.integer("display", frame.displayIndex);
    fields.integer("easing", frame.easing);
    fields.numbers("easing_params", frame.easingParams);
    fields.boolean("tween", frame.tween);
    std::vector<double> blend;
    if (fields.numbers("blend", blend, 2)) {
        frame.blendSrc = static_cast<int>(blend[0]);
        frame.blendDst = static_cast<int>(blend[1]);
    }
    fields.string("event", frame.event);
}

void readTrack(const Value& json, const std::string& where, Track& track, std::string& error) {
    Fields fields(json, where, error);
    fields.string("name", track.bone, true);
    fields.number("delay", track.delay);
    // Starting at -1 makes the first frame default to 0 and refuses a negative "at".
    int previous = -1;
    fields.array("frames", [&](const Value& frameJson, int i) {
        track.frames.emplace_back();
        KeyFrame& frame = track.frames.back();
        // A frame without "at" follows directly on the one before: no "at", then 10, then no "at"
        // gives 0, 10 and 11.
        frame.index = previous + 1;
        const std::string at = where + ".frames[" + std::to_string(i) + "]";
        readKeyFrame(frameJson, at, frame, error);
        // Indices must rise strictly, since settleTiming subtracts neighbours and takes the last
        // frame as the latest. An earlier fault is not overwritten.
        if (error.empty() && frame.index <= previous) error = at + ".at must be after the frame before it";
        previous = frame.index;
    });
}

void readMovement(const Value& json, const std::string& where, Movement& movement, std::string& error) {
    Fields fields(json, where, error);
    fields.string("name", movement.name, true);
    // Replaces the struct's default of 0 with a mark for "not given", which settleTiming looks
    // for. A duration of 0 in the text is therefore kept, while a negative one counts as absent.
    movement.duration = -1;
    fields.integer("duration", movement.duration);
    fields.integer("to", movement.durationTo);
    fields.integer("tween_duration", movement.durationTween);
    fields.boolean("loop", movement.loop);
    fields.integer("easing", movement.easing);
    fields.number("scale", movement.scale);
    fields.array("bones", [&](const Value& track, int i) {
        movement.tracks.emplace_back();
        readTrack(track, where + ".bones[" + std::to_string(i) + "]", movement.tracks.back(), error);
    });
}

// Durations from the start frames; the movement lasts to its last key frame
// unless it says otherwise.
void settleTiming(Movement& movement) {
    // Key frames at 0, 10 and 30 without a duration make the movement last 30 and the frames 10,
    // 20 and 1. With a duration of 40 the last frame gets 10. The lower bound of 1 also covers a
    // movement said to end before its last key frame.
    if (movement.duration < 0) {
        movement.duration = 0;
        for (const Track& track : movement.tracks) {
            if (!track.frames.empty()) movement.duration = std::max(movement.duration, track.frames.back().index);
        }
    }
    for (Track& track : movement.tracks) {
        for (size_t i = 0; i < track.frames.size(); ++i) {
            KeyFrame& frame = track.frames[i];
            frame.duration = i + 1 < track.frames.size() ? track.frames[i + 1].index - frame.index
                                                         : std::max(1, movement.duration - frame.index);
        }
    }
}

// Runs when all bones are known, so a bone may name a parent that comes later in the text. An
// empty parent means none.
bool checkReferences(const Description& d, std::string& error) {
    for (const Bone& bone : d.bones) {
        if (!bone.parent.empty() && !d.findBone(bone.parent)) {
            error = "bone \"" + bone.name + "\" has an unknown parent \"" + bone.parent + "\"";
            return false;
        }
    }
    for (const Movement& movement : d.movements) {
        for (const Track& track : movement.tracks) {
            const Bone* bone = d.findBone(track.bone);
            if (!bone) {
                error = "movement \"" + movement.name + "\" animates an unknown bone \"" + track.bone + "\"";
                return false;
            }
            for (const KeyFrame& frame : track.frames) {
                // 0, the default, is allowed to a bone without displays.
                const int displays = std::max<int>(1, static_cast<int>(bone->displays.size()));
                // -1 is accepted besides the bone's own displays: with two displays the range is
                // -1 to 1.
                if (frame.displayIndex < -1 || frame.displayIndex >= displays) {
                    error = "movement \"" + movement.name + "\", bone \"" + track.bone + "\": display " +
                            std::to_string(frame.displayIndex) + " is not one of the bone's displays";
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

// Returns the first bone of that name, or null. The pointer leads into the bones vector and is
// lost when that vector grows.
const Bone* Description::findBone(const std::string& boneName) const {
    for (const Bone& bone : bones) {
        if (bone.name == boneName) return &bone;
    }
    return nullptr;
}

// Goes through the text form and back, so 0.123456789 becomes the double nearest to 0.1234568.
double round7(double value) { return std::strtod(numberText(value).c_str(), nullptr); }

// "1.5000000" becomes "1.5" and "2.0000000" becomes "2". Tiny negative values print as zeros with
// a sign, which would leave "-0"; the last test makes that "0".
std::string numberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.7f", value);
    std::string out = text;
    const size_t point = out.find('.');
    if (point != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
    return out;
}

// Elements are appended to out, so it should be a fresh Description. After a failure it may hold
// what was read up to the fault.
bool parseDescription(const std::string& text, Description& out, std::string& error) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError()) {
        error = std::string("not JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) + " at byte " +
                std::to_string(document.GetErrorOffset());
        return false;
    }
    // The readers take an empty string to mean "no fault", so an old message here would stop the
    // arrays from being read and fail the parse.
    error.clear();
    Fields root(document, "description", error);
    root.string("name", out.name, true);
    root.number("version", out.version);
    root.number("content_scale", out.contentScale);
    if (const Value* sheet = root.find("sheet")) {
        Fields sheetFields(*sheet, "sheet", error);
        sheetFields.string("name", out.sheet, true);
        sheetFields.array("frames", [&](const Value& frame, int i) {
            out.frames.emplace_back();
            readSheetFrame(frame, "sheet.frames[" + std::to_string(i) + "]", out.frames.back(), error);
        });
    }
    root.array("bones", [&](const Value& bone, int i) {
        out.bones.emplace_back();
        readBone(bone, "bones[" + std::to_string(i) + "]", out.bones.back(), error);
    });
    root.array("movements", [&](const Value& movement, int i) {
        out.movements.emplace_back();
        readMovement(movement, "movements[" + std::to_string(i) + "]", out.movements.back(), error);
    });
    // Must come before the timing, which relies on the rising indices that readTrack checks.
    if (!error.empty()) return false;
    for (Movement& movement : out.movements) settleTiming(movement);
    return checkReferences(out, error);
}

bool loadDescription(const std::string& path, Description& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The folder keeps its slash, so a relative image name can be put straight after it:
    // "a/b/c.json" gives "a/b/", and a bare file name gives "".
    const size_t slash = path.find_last_of('/');
    out.folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    if (!parseDescription(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace armature_gen
