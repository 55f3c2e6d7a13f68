/*
 * Walks two trees of armature records side by side and writes down each mismatch it meets. A
 * caller sets CompareOptions for what the second record's form cannot carry, builds a RecordDiff
 * from them and calls armature(), animation() or texture(); an empty differences list then means a
 * match. The first record leads: its entries are looked up by name in the second, and the size
 * checks reveal entries that only the second has. Findings go through present(), same() or
 * number(), which append to the one shared list.
 */
#pragma once
// Deep comparison of armature data records: every field of armatures, bones,
// displays, movements, tracks, key frames, textures and contours. Returns the
// differences as "path: a != b" lines, so a failing test names the field.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "armature/AnimationData.h"
#include "armature/ArmatureData.h"
#include "armature/TextureData.h"

namespace armature::test {

// What a file form keeps: the XML form carries less (see armature-gen's
// README), and its transforms pass through parent-relative conversions.
struct CompareOptions {
    // Applies only to values compared by number(). Names, counts, indices and colours must match
    // exactly, and 0 asks for equal floats too.
    float tolerance = 0.0f;
    bool armatureVersion = true;
    // The z order is compared even when this is false.
    bool boneRest = true;          // bone transform and colour
    // When false, the type, name and class of each display are still compared.
    bool skins = true;             // sprite displays' skin transforms
    bool particleDisplays = true;  // false: the second record has none
    // Covers the scale of the movement only; the scale of each track is always compared.
    bool movementScale = true;
    // When false, the kind of easing is still compared, just not its parameters.
    bool easingParams = true;
    // The pivot and the contours are compared either way.
    bool textureSize = true;
    // false: the second record times its frames by durations, with a closing
    // frame per track (frame durations and track lengths are not compared).
    bool keyFrameTiming = true;
};

class RecordDiff {
public:
    explicit RecordDiff(const CompareOptions& options) : _o(options) {}

    // Grows over all calls on the same object and is never cleared here, so one RecordDiff can
    // gather the differences of several records, but a fresh comparison needs a new one.
    std::vector<std::string> differences;

    void armature(const ArmatureData* a, const ArmatureData* b) {
        if (!present("armature", a, b)) return;
        same("armature.name", a->name, b->name);
        if (_o.armatureVersion) number("armature.dataVersion", a->dataVersion, b->dataVersion);
        same("armature.bones", a->boneDataMap.size(), b->boneDataMap.size());
        // A bone missing from the second record arrives as null and is reported by present().
        // Together with equal sizes, finding each name of the first means that both hold the same
        // names.
        for (const auto& entry : a->boneDataMap) bone(entry.second, b->getBoneData(entry.first));
    }

    void animation(const AnimationData* a, const AnimationData* b) {
        if (!present("animation", a, b)) return;
        same("animation.name", a->name, b->name);
        // Joined into one string, the names are compared in order, which the lookup by name in the
        // next loop would not notice.
        same("animation.movementNames", join(a->movementNames), join(b->movementNames));
        for (const auto& entry : a->movementDataMap) movement(entry.second, b->getMovement(entry.first));
    }

    void texture(const TextureData* a, const TextureData* b) {
        if (!present("texture", a, b)) return;
        const std::string at = "texture " + a->name;
        same(at + ".name", a->name, b->name);
        if (_o.textureSize) {
            number(at + ".width", a->width, b->width);
            number(at + ".height", a->height, b->height);
        }
        number(at + ".pivotX", a->pivotX, b->pivotX);
        number(at + ".pivotY", a->pivotY, b->pivotY);
        same(at + ".contours", a->contourDataList.size(), b->contourDataList.size());
        // Only the contours that both have are paired; the size check above has already reported
        // any surplus, and reading on would run past the shorter list.
        for (std::ptrdiff_t c = 0; c < std::min(a->contourDataList.size(), b->contourDataList.size()); ++c) {
            const auto& va = a->contourDataList.at(c)->vertexList;
            const auto& vb = b->contourDataList.at(c)->vertexList;
            const std::string contour = at + ".contour[" + std::to_string(c) + "]";
            same(contour + ".vertices", va.size(), vb.size());
            for (size_t v = 0; v < std::min(va.size(), vb.size()); ++v) {
                number(contour + "[" + std::to_string(v) + "].x", va[v].x, vb[v].x);
                number(contour + "[" + std::to_string(v) + "].y", va[v].y, vb[v].y);
            }
        }
    }

private:
    // Returns true only when both records can be read. Two nulls count as equal and add nothing,
    // but the caller must still stop.
    template <class T>
    bool present(const std::string& at, const T* a, const T* b) {
        if (a && b) return true;
        if (a || b) differences.push_back(at + ": present in only one");
        return false;
    }

    template <class T>
    void same(const std::string& at, const T& a, const T& b) {
        if (a == b) return;
        std::ostringstream out;
        out << at << ": " << a << " != " << b;
        differences.push_back(out.str());
    }

    void number(const std::string& at, float a, float b) {
        // The test for equality comes first because two equal infinities differ by NaN, which no
        // tolerance accepts. A NaN on either side fails both tests and is reported.
        if (a == b || std::fabs(a - b) <= _o.tolerance) return;
        std::ostringstream out;
        // Nine significant digits tell any two floats apart. With the default of six, 0.1 and its
        // next neighbour would print as "0.1 != 0.1".
        out.precision(9);
        out << at << ": " << a << " != " << b;
        differences.push_back(out.str());
    }

    static std::string join(const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& name : names) out += name + ",";
        return out;
    }

    // With transform false only the z order is compared: the colour is left out along with the
    // position, skews and scales.
    void base(const std::string& at, const BaseData& a, const BaseData& b, bool transform = true) {
        if (transform) {
            number(at + ".x", a.x, b.x);
            number(at + ".y", a.y, b.y);
            number(at + ".skewX", a.skewX, b.skewX);
            number(at + ".skewY", a.skewY, b.skewY);
            number(at + ".scaleX", a.scaleX, b.scaleX);
            number(at + ".scaleY", a.scaleY, b.scaleY);
            number(at + ".tweenRotate", a.tweenRotate, b.tweenRotate);
        }
        same(at + ".zOrder", a.zOrder, b.zOrder);
        if (!transform) return;
        same(at + ".useColorInfo", a.useColorInfo, b.useColorInfo);
        same(at + ".a", a.a, b.a);
        same(at + ".r", a.r, b.r);
        same(at + ".g", a.g, b.g);
        same(at + ".b", a.b, b.b);
    }

    // The first record must not be null, since its name is read for the path before present() is
    // called; only the second may be missing. The same holds for movement() and track().
    void bone(const BoneData* a, const BoneData* b) {
        const std::string at = "bone " + a->name;
        if (!present(at, a, b)) return;
        base(at, *a, *b, _o.boneRest);
        same(at + ".name", a->name, b->name);
        same(at + ".parentName", a->parentName, b->parentName);
        // Only the first record is filtered, as the second is expected to have no particles. The
        // index in the path counts the filtered list: of sprite, particle, sprite, the last is
        // reported as display[1].
        std::vector<DisplayData*> displays;
        for (DisplayData* display : a->displayDataList) {
            if (_o.particleDisplays || display->displayType != static_cast<int>(DisplayType::PARTICLE))
                displays.push_back(display);
        }
        same(at + ".displays", static_cast<std::ptrdiff_t>(displays.size()), b->displayDataList.size());
        for (size_t i = 0; i < std::min(displays.size(), static_cast<size_t>(b->displayDataList.size())); ++i) {
            const DisplayData* da = displays[i];
            const DisplayData* db = b->displayDataList.at(static_cast<std::ptrdiff_t>(i));
            const std::string display = at + ".display[" + std::to_string(i) + "]";
            same(display + ".type", da->displayType, db->displayType);
            same(display + ".name", da->displayName, db->displayName);
            const auto* sa = dynamic_cast<const SpriteDisplayData*>(da);
            const auto* sb = dynamic_cast<const SpriteDisplayData*>(db);
            // The class is checked apart from the type number because the two can disagree after a
            // sprite record has copied another kind. If only one is a sprite, this line reports it
            // and the skins are skipped.
            same(display + " is a sprite", sa != nullptr, sb != nullptr);
            if (sa && sb && _o.skins) base(display + ".skin", sa->skinData, sb->skinData);
        }
    }

    void movement(const MovementData* a, const MovementData* b) {
        const std::string at = "movement " + a->name;
        if (!present(at, a, b)) return;
        same(at + ".name", a->name, b->name);
        same(at + ".duration", a->duration, b->duration);
        if (_o.movementScale) number(at + ".scale", a->scale, b->scale);
        same(at + ".durationTo", a->durationTo, b->durationTo);
        same(at + ".durationTween", a->durationTween, b->durationTween);
        same(at + ".loop", a->loop, b->loop);
        same(at + ".tweenEasing", a->tweenEasing, b->tweenEasing);
        same(at + ".tracks", a->movementBoneDataMap.size(), b->movementBoneDataMap.size());
        for (const auto& entry : a->movementBoneDataMap) track(at, entry.second, b->getMovementBoneData(entry.first));
    }

    void track(const std::string& movement, const MovementBoneData* a, const MovementBoneData* b) {
        const std::string at = movement + ", track " + a->name;
        if (!present(at, a, b)) return;
        number(at + ".delay", a->delay, b->delay);
        number(at + ".scale", a->scale, b->scale);
        same(at + ".name", a->name, b->name);
        if (_o.keyFrameTiming) {
            number(at + ".duration", a->duration, b->duration);
            same(at + ".frames", a->frameList.size(), b->frameList.size());
        } else {
            // A track of three frames is expected to have four in the second record. The loop
            // below then pairs the first three and leaves the closing frame out.
            same(at + ".frames (with the closing frame)", a->frameList.size() + 1, b->frameList.size());
        }
        for (std::ptrdiff_t i = 0; i < std::min(a->frameList.size(), b->frameList.size()); ++i) {
            frame(at + ".frame[" + std::to_string(i) + "]", a->frameList.at(i), b->frameList.at(i));
        }
    }

    void frame(const std::string& at, const FrameData* a, const FrameData* b) {
        base(at, *a, *b);
        // The index is compared even without key frame timing, so the start of each frame must
        // agree in both forms.
        same(at + ".frameIndex", a->frameIndex, b->frameIndex);
        if (_o.keyFrameTiming) same(at + ".duration", a->duration, b->duration);
        same(at + ".tweenEasing", a->tweenEasing, b->tweenEasing);
        if (_o.easingParams) {
            same(at + ".easingParamCount", a->easingParamCount, b->easingParamCount);
            // The shorter count is the limit, so with a count of 0 the array is never touched and
            // may be null.
            for (int i = 0; i < std::min(a->easingParamCount, b->easingParamCount); ++i) {
                number(at + ".easingParams[" + std::to_string(i) + "]", a->easingParams[i], b->easingParams[i]);
            }
        }
        same(at + ".isTween", a->isTween, b->isTween);
        same(at + ".displayIndex", a->displayIndex, b->displayIndex);
        same(at + ".blendFunc.src", a->blendFunc.src, b->blendFunc.src);
        same(at + ".blendFunc.dst", a->blendFunc.dst, b->blendFunc.dst);
        same(at + ".eventName", a->eventName, b->eventName);
        same(at + ".movementName", a->movementName, b->movementName);
        same(at + ".soundName", a->soundName, b->soundName);
        same(at + ".soundEffectName", a->soundEffectName, b->soundEffectName);
    }

    // A copy, so the options passed to the constructor may be a temporary.
    CompareOptions _o;
};

}  // namespace armature::test
