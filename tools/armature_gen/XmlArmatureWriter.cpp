/*
 * Prints a Description as skeleton XML in one pass: armatures, then animations, then the texture
 * list. Key frame poses are the part that needs work, as the description holds them relative to
 * the parent bone and the XML holds them relative to the armature; xmlPoses converts them through
 * small 2D matrices and caches the result per bone within a movement. Details the XML has no place
 * for are reported in the notes, and writing goes on.
 */
#include "armature_gen/XmlArmatureWriter.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace armature_gen {

namespace {

// The single-precision pi / 180 the reader multiplies degrees by.
constexpr double kDegreesToRadians = static_cast<double>(0.017453292f);
// Single precision like the constant above, though the arithmetic around it is in double.
constexpr double kHalfPi = static_cast<double>(1.5707964f);

// Points are row vectors: x' = a*x + c*y + tx and y' = b*x + d*y + ty. That is why concat applies
// its first argument first.
struct Affine {
    double a, b, c, d, tx, ty;
};

// Position and skews as an XML frame element holds them (scales aside).
struct XmlPose {
    double x = 0, y = 0, skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
};

// skewY turns the x axis and skewX the y axis, each with its own scale. A plain rotation by t
// therefore has skewY = t and skewX = -t.
Affine matrixOf(double x, double y, double skewX, double skewY, double scaleX, double scaleY) {
    return {scaleX * std::cos(skewY), scaleX * std::sin(skewY), scaleY * std::sin(skewX), scaleY * std::cos(skewX), x,
            y};
}

// t1 followed by t2.
Affine concat(const Affine& t1, const Affine& t2) {
    return {t1.a * t2.a + t1.b * t2.c,         t1.a * t2.b + t1.b * t2.d,         t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,         t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// Undoes matrixOf: (c, d) is scaleY times (sin skewX, cos skewX), so atan2(d, c) is half pi minus
// skewX. Scales come out as lengths and are not negative, so a mirrored axis returns as a skew
// changed by half a turn.
XmlPose poseOf(const Affine& m) {
    XmlPose pose;
    pose.skewX = -(std::atan2(m.d, m.c) - kHalfPi);
    pose.skewY = std::atan2(m.b, m.a);
    pose.scaleX = std::sqrt(m.a * m.a + m.b * m.b);
    pose.scaleY = std::sqrt(m.c * m.c + m.d * m.d);
    pose.x = m.tx;
    pose.y = m.ty;
    return pose;
}

std::string text(double value) {
    if (value == 0) value = 0;  // no "-0"
    char buffer[40];
    // Nine significant digits are enough to read a single-precision value back exactly.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// The XML blend kind of a pair of factors; -1 for one it has no kind for.
int blendKind(int src, int dst) {
    if (src == 0x0306 && dst == 0x0303) return 3;  // GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA
    if (src == 1 && dst == 0x0301) return 5;       // GL_ONE, GL_ONE_MINUS_SRC_COLOR
    if (src == 0x0302 && dst == 1) return 8;       // GL_SRC_ALPHA, GL_ONE
    // This pair is the default: kind 0 is not written to the frame.
    if (src == 1 && dst == 0x0303) return 0;
    return -1;
}

class XmlWriter {
public:
    XmlWriter(const Description& d, std::vector<std::string>& notes) : _d(d), _notes(notes) {}

    std::string write() {
        tinyxml2::XMLPrinter printer;
        printer.PushHeader(false, true);
        printer.OpenElement("skeleton");
        printer.PushAttribute("name", _d.name.c_str());
        printer.PushAttribute("version", "2.0");
        armatures(printer);
        animations(printer);
        textures(printer);
        printer.CloseElement();
        return printer.CStr();
    }

private:
    void note(const std::string& message) { _notes.push_back(message); }

    void armatures(tinyxml2::XMLPrinter& p) {
        p.OpenElement("armatures");
        p.OpenElement("armature");
        p.PushAttribute("name", _d.name.c_str());
        for (const Bone& bone : _d.bones) {
            const Pose& pose = bone.pose;
            if (pose.x != 0 || pose.y != 0 || pose.skewX != 0 || pose.skewY != 0 || pose.scaleX != 1 ||
                pose.scaleY != 1) {
                // The note is all that remains of these values; of the rest pose, z alone is
                // written.
                note("bone \"" + bone.name + "\": the rest transform is not kept");
            }
            if (bone.colour.set) note("bone \"" + bone.name + "\": the colour is not kept");
            p.OpenElement("b");
            p.PushAttribute("name", bone.name.c_str());
            if (!bone.parent.empty()) p.PushAttribute("parent", bone.parent.c_str());
            p.PushAttribute("z", pose.z);
            for (const Display& display : bone.displays) {
                if (display.kind == Display::PARTICLE) {
                    note("bone \"" + bone.name + "\": particle displays are not kept");
                    continue;
                }
                const Pose& s = display.skin;
                if (s.x != 0 || s.y != 0 || s.skewX != 0 || s.skewY != 0 || s.scaleX != 1 || s.scaleY != 1) {
                    note("bone \"" + bone.name + "\": the skin of \"" + display.name + "\" is not kept");
                }
                p.OpenElement("d");
                p.PushAttribute("name", display.name.c_str());
                if (display.kind == Display::ARMATURE) p.PushAttribute("isArmature", 1);
                p.CloseElement();
            }
            p.CloseElement();
        }
        p.CloseElement();
        p.CloseElement();
    }

    void animations(tinyxml2::XMLPrinter& p) {
        p.OpenElement("animations");
        p.OpenElement("animation");
        p.PushAttribute("name", _d.name.c_str());
        for (const Movement& movement : _d.movements) {
            if (movement.scale != 1) note("movement \"" + movement.name + "\": the speed scale is not kept");
            p.OpenElement("mov");
            p.PushAttribute("name", movement.name.c_str());
            p.PushAttribute("dr", movement.duration);
            p.PushAttribute("to", movement.durationTo);
            p.PushAttribute("drTW", movement.durationTween);
            p.PushAttribute("lp", movement.loop ? 1 : 0);
            p.PushAttribute("twE", easing(movement.easing, "movement \"" + movement.name + "\""));
            // The cache is keyed by bone name alone, so poses from the previous movement would
            // otherwise be reused for this one.
            _poses.clear();
            for (const Track& track : movement.tracks) trackElement(p, movement, track);
            p.CloseElement();
        }
        p.CloseElement();
        p.CloseElement();
    }

    int easing(int value, const std::string& where) {
        // The value is still written as 2; the note just warns of the change on reading.
        if (value == 2) note(where + ": easing 2 reads back as 3");
        return value;
    }

    const Track* findTrack(const Movement& movement, const std::string& bone) const {
        for (const Track& track : movement.tracks) {
            if (track.bone == bone) return &track;
        }
        return nullptr;
    }

    // The values each key frame of the bone's track has in the XML form:
    // relative to the armature, through the parent's track when the movement
    // animates the parent.
    const std::vector<XmlPose>& xmlPoses(const Movement& movement, const Track& track) {
        const auto known = _poses.find(track.bone);
        if (known != _poses.end()) return known->second;
        std::vector<XmlPose> poses;
        const Bone* bone = _d.findBone(track.bone);
        const Track* parentTrack = bone && !bone->parent.empty() ? findTrack(movement, bone->parent) : nullptr;
        // The parent's poses are worked out first and are already relative to the armature, so one
        // product per frame covers the whole chain. The pointer stays valid when this bone's poses
        // are added later, because std::map does not move its elements.
        const std::vector<XmlPose>* parentPoses = parentTrack ? &xmlPoses(movement, *parentTrack) : nullptr;

        // The parent frame the reader pairs with each frame: the one whose
        // span holds the frame's start.
        size_t nextParent = 0;
        int chosen = -1;
        int parentStart = 0;
        int parentDuration = 0;
        int total = 0;
        for (const KeyFrame& frame : track.frames) {
            const Pose& p = frame.pose;
            XmlPose pose;
            if (parentTrack) {
                // Steps through the parent's frames until one spans `total`, the child frame's
                // start. With parent durations 10 and 5, a child frame at 0 takes parent frame 0,
                // and one at 10 moves on to frame 1, which starts at 10. A child frame past the
                // parent's end keeps the last parent frame, and a parent track without frames
                // leaves `chosen` at -1.
                while (nextParent < parentTrack->frames.size() &&
                       (chosen < 0 || total < parentStart || total >= parentStart + parentDuration)) {
                    chosen = static_cast<int>(nextParent++);
                    parentStart += parentDuration;
                    parentDuration = parentTrack->frames[chosen].duration;
                }
            }
            if (chosen >= 0) {
                const XmlPose& parent = (*parentPoses)[chosen];
                // The child's matrix comes first, then the parent's with its scale replaced by 1,
                // so a parent's scale does not reach its children. With a parent at (10, 0) turned
                // by a quarter, skewY half pi and skewX minus half pi, a child at (5, 0) lands at
                // (10, 5).
                pose = poseOf(concat(matrixOf(p.x, p.y, p.skewX, p.skewY, p.scaleX, p.scaleY),
                                     matrixOf(parent.x, parent.y, parent.skewX, parent.skewY, 1, 1)));
            } else {
                pose = {p.x, p.y, p.skewX, p.skewY, p.scaleX, p.scaleY};
            }
            poses.push_back(pose);
            total += frame.duration;
        }
        return _poses[track.bone] = poses;
    }

    void trackElement(tinyxml2::XMLPrinter& p, const Movement& movement, const Track& track) {
        const std::vector<XmlPose> poses = xmlPoses(movement, track);
        p.OpenElement("b");
        p.PushAttribute("name", track.bone.c_str());
        // A positive delay is written one higher, so 3 becomes 4; zero and negative delays are
        // written unchanged.
        p.PushAttribute("dl", text(track.delay > 0 ? track.delay + 1 : track.delay).c_str());
        for (size_t i = 0; i < track.frames.size(); ++i) {
            const KeyFrame& frame = track.frames[i];
            const XmlPose& pose = poses[i];
            const std::string where = "movement \"" + movement.name + "\", bone \"" + track.bone + "\"";
            p.OpenElement("f");
            // contentScale applies to positions alone. The vertical position and kY are written
            // with their sign reversed while kX keeps its sign, so a skewY of half pi comes out as
            // about -90 degrees.
            p.PushAttribute("ge_x", text(pose.x * _d.contentScale).c_str());
            p.PushAttribute("ge_y", text(-pose.y * _d.contentScale).c_str());
            p.PushAttribute("kX", text(pose.skewX / kDegreesToRadians).c_str());
            p.PushAttribute("kY", text(-pose.skewY / kDegreesToRadians).c_str());
            p.PushAttribute("cX", text(pose.scaleX).c_str());
            p.PushAttribute("cY", text(pose.scaleY).c_str());
            p.PushAttribute("z", frame.pose.z);
            p.PushAttribute("dI", frame.displayIndex);
            p.PushAttribute("dr", frame.duration);
            p.PushAttribute("twE", easing(frame.easing, where));
            p.PushAttribute("tweenFrame", frame.tween);
            const int blend = blendKind(frame.blendSrc, frame.blendDst);
            if (blend < 0) note(where + ": the blend " + std::to_string(frame.blendSrc) + ", " +
                                std::to_string(frame.blendDst) + " has no XML kind");
            // Left out both for the default pair and for a pair without a kind; the latter has
            // just been noted.
            if (blend > 0) p.PushAttribute("bd", blend);
            if (!frame.easingParams.empty()) note(where + ": easing parameters are not kept");
            if (!frame.event.empty()) p.PushAttribute("evt", frame.event.c_str());
            if (frame.colour.set) {
                p.OpenElement("colorTransform");
                p.PushAttribute("a", frame.colour.a);
                p.PushAttribute("r", frame.colour.r);
                p.PushAttribute("g", frame.colour.g);
                p.PushAttribute("b", frame.colour.b);
                p.PushAttribute("aM", 0);
                p.PushAttribute("rM", 0);
                p.PushAttribute("gM", 0);
                p.PushAttribute("bM", 0);
                p.CloseElement();
            }
            p.CloseElement();
        }
        p.CloseElement();
    }

    void textures(tinyxml2::XMLPrinter& p) {
        p.OpenElement("TextureAtlas");
        for (const SheetFrame& frame : _d.frames) {
            const size_t dot = frame.name.find_last_of('.');
            p.OpenElement("SubTexture");
            // Drops the part from the last dot on, so "arm.left.png" becomes "arm.left".
            p.PushAttribute("name", (dot == std::string::npos ? frame.name : frame.name.substr(0, dot)).c_str());
            // buildSheet stores the size of a PNG frame in the description, so it has to run
            // before this for the size and pivot to match the picture.
            p.PushAttribute("width", frame.width);
            p.PushAttribute("height", frame.height);
            p.PushAttribute("ge_pX", text(frame.pivotX * frame.width).c_str());
            // The pivot is a fraction of the frame, and its height is counted from the opposite
            // edge: pivotY 0.25 in a frame 40 high gives 30.
            p.PushAttribute("ge_pY", text(frame.height - frame.pivotY * frame.height).c_str());
            for (const auto& contour : frame.contours) {
                p.OpenElement("con");
                for (const auto& vertex : contour) {
                    p.OpenElement("con_vt");
                    p.PushAttribute("x", text(vertex[0]).c_str());
                    p.PushAttribute("y", text(-vertex[1]).c_str());
                    p.CloseElement();
                }
                p.CloseElement();
            }
            p.CloseElement();
        }
        p.CloseElement();
    }

    const Description& _d;
    std::vector<std::string>& _notes;
    // Finished poses of the current movement by bone name, one per key frame in track order.
    std::map<std::string, std::vector<XmlPose>> _poses;
};

}  // namespace

// Notes are appended to whatever the caller's list already holds.
std::string xmlText(const Description& description, std::vector<std::string>& notes) {
    return XmlWriter(description, notes).write();
}

}  // namespace armature_gen
