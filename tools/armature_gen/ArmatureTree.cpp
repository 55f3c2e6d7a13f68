/*
 * Builds a RapidJSON tree from a Description and prints such a tree as indented text. The builder
 * goes down from the armature to its bones and displays, and from the animation to its movements,
 * tracks and key frames; each step returns a value that its caller moves into the parent. All
 * nodes and copied strings come from the document's allocator, so the tree lasts as long as the
 * document does. The order in which members are added is part of the result, because the binary
 * form finds some of them by position.
 */
#include "armature_gen/ArmatureTree.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace armature_gen {

namespace {

using rapidjson::Value;

class TreeBuilder {
public:
    TreeBuilder(const Description& description, rapidjson::Document& document)
        : _d(description), _alloc(document.GetAllocator()) {}

    // Replaces whatever root held. The armature and the animation each sit alone in an array, and
    // the texture and sheet arrays are written even when they are empty.
    void build(Value& root) {
        root.SetObject();
        add(root, "content_scale", Value(_d.contentScale));
        Value armatures(rapidjson::kArrayType);
        armatures.PushBack(armature(), _alloc);
        add(root, "armature_data", armatures);
        Value animations(rapidjson::kArrayType);
        animations.PushBack(animation(), _alloc);
        add(root, "animation_data", animations);
        Value textures(rapidjson::kArrayType);
        for (const SheetFrame& frame : _d.frames) textures.PushBack(texture(frame), _alloc);
        add(root, "texture_data", textures);
        Value sheets(rapidjson::kArrayType);
        if (!_d.sheet.empty()) sheets.PushBack(text(_d.sheet + ".png"), _alloc);
        add(root, "config_file_path", sheets);
    }

private:
    // Moves the value into the object.
    void add(Value& object, const char* key, Value& value) {
        // The key is copied into the allocator. AddMember moves both name and value and leaves
        // them null, so a caller must not use the value again after adding it.
        Value name(key, _alloc);
        object.AddMember(name, value, _alloc);
    }
    // Lets callers pass a temporary, which cannot bind to the plain reference above. Inside, the
    // named parameter is an lvalue, so this calls the other overload and not itself.
    void add(Value& object, const char* key, Value&& value) { add(object, key, value); }
    // Copies the characters, so the tree does not depend on the description's strings.
    Value text(const std::string& s) { return Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), _alloc); }

    void pose(Value& object, const Pose& p, bool withZ = true) {
        add(object, "x", Value(p.x));
        add(object, "y", Value(p.y));
        if (withZ) add(object, "z", Value(p.z));
        add(object, "kX", Value(p.skewX));
        add(object, "kY", Value(p.skewY));
        add(object, "cX", Value(p.scaleX));
        add(object, "cY", Value(p.scaleY));
    }

    void colour(Value& object, const Colour& c) {
        // No "color" key at all when none was given, so an unset colour differs from an explicit
        // opaque white.
        if (!c.set) return;
        Value value(rapidjson::kObjectType);
        add(value, "a", Value(c.a));
        add(value, "r", Value(c.r));
        add(value, "g", Value(c.g));
        add(value, "b", Value(c.b));
        add(object, "color", value);
    }

    // The binary form finds the version and the name by position: whatever
    // comes first, then "version", "name" and "bone_data".
    Value armature() {
        Value value(rapidjson::kObjectType);
        // The text form drops trailing zeros, so version 2.0 is "2" here and a number in the next
        // member.
        add(value, "version_text", text(numberText(_d.version)));
        add(value, "version", Value(_d.version));
        add(value, "name", text(_d.name));
        Value bones(rapidjson::kArrayType);
        for (const Bone& b : _d.bones) bones.PushBack(bone(b), _alloc);
        add(value, "bone_data", bones);
        return value;
    }

    Value bone(const Bone& b) {
        Value value(rapidjson::kObjectType);
        add(value, "name", text(b.name));
        add(value, "parent", text(b.parent));
        pose(value, b.pose);
        colour(value, b.colour);
        Value displays(rapidjson::kArrayType);
        for (const Display& d : b.displays) displays.PushBack(display(d), _alloc);
        add(value, "display_data", displays);
        return value;
    }

    // The binary form takes the name from child 0 and the type from child 1.
    Value display(const Display& d) {
        Value value(rapidjson::kObjectType);
        // A particle's file goes under "plist" below. Its empty name is still written, so that the
        // type stays child 1.
        add(value, "name", text(d.kind == Display::PARTICLE ? "" : d.name));
        add(value, "displayType", Value(static_cast<int>(d.kind)));
        if (d.kind == Display::SPRITE) {
            // Every key, skews too: a skin without them reads skews of 1.
            Value skin(rapidjson::kObjectType);
            pose(skin, d.skin, false);
            Value skins(rapidjson::kArrayType);
            skins.PushBack(skin, _alloc);
            add(value, "skin_data", skins);
        } else if (d.kind == Display::PARTICLE) {
            add(value, "plist", text(d.name));
        }
        return value;
    }

    // The animation carries the armature's own name, the same text as in armature().
    Value animation() {
        Value value(rapidjson::kObjectType);
        add(value, "name", text(_d.name));
        Value movements(rapidjson::kArrayType);
        for (const Movement& m : _d.movements) movements.PushBack(movement(m), _alloc);
        add(value, "mov_data", movements);
        return value;
    }

    Value movement(const Movement& m) {
        Value value(rapidjson::kObjectType);
        add(value, "name", text(m.name));
        // For a parsed description, settleTiming has already replaced a missing duration, so the
        // -1 mark does not get here.
        add(value, "dr", Value(m.duration));
        add(value, "to", Value(m.durationTo));
        add(value, "drTW", Value(m.durationTween));
        add(value, "lp", Value(m.loop));
        add(value, "twE", Value(m.easing));
        add(value, "sc", Value(m.scale));
        Value tracks(rapidjson::kArrayType);
        for (const Track& t : m.tracks) tracks.PushBack(track(t), _alloc);
        add(value, "mov_bone_data", tracks);
        return value;
    }

    Value track(const Track& t) {
        Value value(rapidjson::kObjectType);
        add(value, "name", text(t.bone));
        add(value, "dl", Value(t.delay));
        Value frames(rapidjson::kArrayType);
        for (const KeyFrame& f : t.frames) frames.PushBack(frame(f), _alloc);
        add(value, "frame_data", frames);
        return value;
    }

    Value frame(const KeyFrame& f) {
        Value value(rapidjson::kObjectType);
        pose(value, f.pose);
        colour(value, f.colour);
        add(value, "dI", Value(f.displayIndex));
        add(value, "twE", Value(f.easing));
        // The easing parameters and the event are left out when empty; the other keys from "dI" on
        // are always written.
        if (!f.easingParams.empty()) {
            Value params(rapidjson::kArrayType);
            for (double p : f.easingParams) params.PushBack(Value(p), _alloc);
            add(value, "twEP", params);
        }
        add(value, "tweenFrame", Value(f.tween));
        add(value, "bd_src", Value(f.blendSrc));
        add(value, "bd_dst", Value(f.blendDst));
        if (!f.event.empty()) add(value, "evt", text(f.event));
        // Start and length are both stored: key frames at 0 and 10 give the first "fi" 0 and "dr"
        // 10.
        add(value, "fi", Value(f.index));
        add(value, "dr", Value(f.duration));
        return value;
    }

    Value texture(const SheetFrame& f) {
        Value value(rapidjson::kObjectType);
        // Only the last extension goes: "arm.png" becomes "arm", "a.b.png" becomes "a.b", and a
        // name without a dot stays whole.
        const size_t dot = f.name.find_last_of('.');
        add(value, "name", text(dot == std::string::npos ? f.name : f.name.substr(0, dot)));
        // Stored as doubles, so the JSON text shows a width of 64 as 64.0.
        add(value, "width", Value(static_cast<double>(f.width)));
        add(value, "height", Value(static_cast<double>(f.height)));
        add(value, "pX", Value(f.pivotX));
        add(value, "pY", Value(f.pivotY));
        Value contours(rapidjson::kArrayType);
        for (const auto& contour : f.contours) {
            // Readers take the vertices from the last to the first.
            Value vertices(rapidjson::kArrayType);
            // A contour described as A, B, C is stored as C, B, A, which gives such readers the
            // described order again.
            for (auto it = contour.rbegin(); it != contour.rend(); ++it) {
                Value vertex(rapidjson::kObjectType);
                add(vertex, "x", Value((*it)[0]));
                add(vertex, "y", Value((*it)[1]));
                vertices.PushBack(vertex, _alloc);
            }
            Value object(rapidjson::kObjectType);
            add(object, "vertex", vertices);
            contours.PushBack(object, _alloc);
        }
        add(value, "contour_data", contours);
        return value;
    }

    // Both members are references. The builder lives only for the one statement in buildTree,
    // while the description and the document belong to the caller.
    const Description& _d;
    rapidjson::Document::AllocatorType& _alloc;
};

}  // namespace

// The document serves twice, as owner of the allocator and as the root value that build() fills.
void buildTree(const Description& description, rapidjson::Document& document) {
    TreeBuilder(description, document).build(document);
}

std::string jsonText(const rapidjson::Value& tree) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    // One space for each level of nesting.
    writer.SetIndent(' ', 1);
    tree.Accept(writer);
    // The buffer's size is passed along, so the copy does not depend on a terminating zero.
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace armature_gen
