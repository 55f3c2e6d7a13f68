/*
 * Builds the animated figures in memory as bones, picture frames and keyed tracks, then writes
 * them out as JSON text. Small functions fill an Armature with the shared helpers for keys, tracks
 * and bones; armatureDescriptions calls them in a fixed order and passes each result to describe
 * along with the frame sizes. Tracks find their bones, and bones their parents, by name alone, so
 * a name must be spelled alike in both places. Angles are radians, y grows upwards, and key values
 * are offsets from the rest pose.
 */
#include "Armatures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SceneLayout.h"

namespace art {

namespace {

// Layout heights are measured on the design screen while the sea armatures have their origin at
// its middle, so this is taken off each height.
constexpr double kDesignMiddleY = kDesignH / 2.0;
constexpr double kTurn = 2 * M_PI;

// Prints up to six decimals and cuts the trailing zeros: 0.05 goes from "0.050000" to "0.05", and
// 60 from "60.000000" to "60". The cutting stops at the decimal point, so the zero of 60 itself
// stays.
std::string num(double v) {
    // Negating a rotation of zero gives minus zero, which would otherwise be printed with its
    // sign.
    if (std::fabs(v) < 5e-8) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Nothing is escaped, so the names given here must hold no quote or backslash.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A key frame: offsets from the bone's rest pose, scales as factors,
// rotation clockwise in radians (written as kX = r, kY = -r), alpha 0-255.
struct Key {
    int at = 0;
    double x = 0, y = 0, rotation = 0, sx = 1, sy = 1;
    int alpha = 255;
    int easing = 3;  // sine in and out
};

// The keys are written in the order they stand here, so they must be listed with rising times,
// from 0 to the armature's duration.
struct Track {
    std::string bone;
    std::vector<Key> keys;
};

// An empty parent makes a root bone, and an empty frame makes a bone that only carries its
// children. With a parent set, the pose is relative to that parent.
struct Bone {
    std::string name, parent, frame;
    double x = 0, y = 0, rotation = 0, sx = 1, sy = 1;
    int z = 0;
};

// The pivot is a fraction of the picture, counted from the left and from the bottom, so (0.5, 0.0)
// is the middle of the lower edge. The picture turns and scales about it.
struct Frame {
    std::string name;
    double pivotX = 0.5, pivotY = 0.5;
};

// The functions below fill this by position, as name, sheet, frames, bones, duration, tracks, so
// moving a field means changing all of those initialisers.
struct Armature {
    std::string name, sheet;
    std::vector<Frame> frames;
    std::vector<Bone> bones;
    int duration = 60;
    std::vector<Track> tracks;
};

// Writes the frames, then the bones in their rest pose, then the single movement with its tracks.
// Commas go in front of each entry but the first, which keeps the lists free of a trailing one.
std::string describe(const Armature& a, const FrameSizes& sizes) {
    std::string s = "{\"name\":" + quoted(a.name) + ",\"version\":2.0,\"sheet\":{\"name\":" + quoted(a.sheet) +
                    ",\"frames\":[";
    for (size_t i = 0; i < a.frames.size(); ++i) {
        const Frame& f = a.frames[i];
        auto it = sizes.find(f.name);
        // A frame missing from the sizes is written as 1 by 1, so the text stays complete and no
        // error is raised.
        const int w = it == sizes.end() ? 1 : it->second.first, h = it == sizes.end() ? 1 : it->second.second;
        s += std::string(i ? "," : "") + "{\"name\":" + quoted(f.name) + ",\"size\":[" + num(w) + "," + num(h) +
             "],\"pivot\":[" + num(f.pivotX) + "," + num(f.pivotY) + "]}";
    }
    s += "]},\"bones\":[";
    for (size_t i = 0; i < a.bones.size(); ++i) {
        const Bone& b = a.bones[i];
        s += std::string(i ? "," : "") + "{\"name\":" + quoted(b.name);
        if (!b.parent.empty()) s += ",\"parent\":" + quoted(b.parent);
        s += ",\"x\":" + num(b.x) + ",\"y\":" + num(b.y) + ",\"z\":" + num(b.z) + ",\"kX\":" + num(b.rotation) +
             ",\"kY\":" + num(-b.rotation) + ",\"cX\":" + num(b.sx) + ",\"cY\":" + num(b.sy);
        if (!b.frame.empty())
            s += ",\"displays\":[{\"frame\":" + quoted(b.frame) +
                 ",\"skin\":{\"x\":0,\"y\":0,\"kX\":0,\"kY\":0,\"cX\":1,\"cY\":1}}]";
        s += "}";
    }
    s += "],\"movements\":[{\"name\":\"loop\",\"duration\":" + num(a.duration) +
         ",\"to\":0,\"tween_duration\":" + num(a.duration) + ",\"loop\":true,\"easing\":0,\"bones\":[";
    // A bone the movement does not animate shows nothing: every bone with a
    // skin gets a track, still ones a resting one.
    std::vector<Track> tracks = a.tracks;
    for (const Bone& b : a.bones) {
        // The search runs over the growing copy, so tracks added in earlier rounds count as well.
        const bool animated = std::any_of(tracks.begin(), tracks.end(), [&](const Track& t) { return t.bone == b.name; });
        if (animated || b.frame.empty()) continue;
        // Two untouched keys, at 0 and at the end, hold the rest pose at full size and full alpha
        // for the whole loop. The chair under the bouncing ball gets its track this way.
        Key start, end;
        end.at = a.duration;
        tracks.push_back(Track{b.name, {start, end}});
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Track& t = tracks[i];
        // A bone without a skin has no display to show.
        const bool skinned = std::any_of(a.bones.begin(), a.bones.end(),
                                         [&](const Bone& b) { return b.name == t.bone && !b.frame.empty(); });
        s += std::string(i ? "," : "") + "{\"name\":" + quoted(t.bone) + ",\"frames\":[";
        for (size_t k = 0; k < t.keys.size(); ++k) {
            const Key& f = t.keys[k];
            // The flower's head is such a bone: it rocks but has no picture, so its keys carry
            // display -1 and the motion shows only in its petals and face.
            s += std::string(k ? "," : "") + "{\"at\":" + num(f.at) + (skinned ? "" : ",\"display\":-1") +
                 ",\"x\":" + num(f.x) + ",\"y\":" + num(f.y) + ",\"kX\":" + num(f.rotation) +
                 ",\"kY\":" + num(-f.rotation) + ",\"cX\":" + num(f.sx) + ",\"cY\":" + num(f.sy) +
                 ",\"easing\":" + num(f.easing) + ",\"color\":{\"a\":" + num(f.alpha) +
                 ",\"r\":255,\"g\":255,\"b\":255}}";
        }
        s += "]}";
    }
    s += "]}]}\n";
    return s;
}

// The rest pose at a given time. The four helpers below start from it and change one aspect;
// callers set further fields on the result, as sea does with the alpha of its wash.
Key key(int at) {
    Key k;
    k.at = at;
    return k;
}

Key moved(int at, double x, double y) {
    Key k = key(at);
    k.x = x;
    k.y = y;
    return k;
}

Key turned(int at, double rotation) {
    Key k = key(at);
    k.rotation = rotation;
    return k;
}

Key scaled(int at, double sx, double sy) {
    Key k = key(at);
    k.sx = sx;
    k.sy = sy;
    return k;
}

Key faded(int at, int alpha) {
    Key k = key(at);
    k.alpha = alpha;
    return k;
}

// A movement that leaves and comes back: rest, `peak` at the middle, rest.
Track swing(const std::string& bone, int duration, const Key& peak) {
    // The time stored in the peak is replaced by the middle of the loop, which is why callers pass
    // 0 for it.
    Key mid = peak;
    mid.at = duration / 2;
    return Track{bone, {key(0), mid, key(duration)}};
}

// A back-and-forth between two opposite poses around the rest pose.
Track rock(const std::string& bone, int duration, double rotation, double dy = 0) {
    // The first and last keys hold the same pose, so the loop closes without a jump.
    Key a = turned(0, rotation), b = turned(duration / 2, -rotation), c = turned(duration, rotation);
    // The height swings along with the angle: the boat's hull starts 5 up and turned by 0.05, and
    // at frame 75 is 5 down and turned by -0.05.
    a.y = c.y = dy;
    b.y = -dy;
    return Track{bone, {a, b, c}};
}

// A glint that twinkles once per loop, starting at `start`.
Track twinkle(const std::string& bone, int duration, int start) {
    // Keeps the key times rising. A start of 0 would fall on the opening key and becomes 1; the
    // upper limit leaves room for the 22 frames of the glint before the loop ends.
    start = std::max(1, std::min(start, duration - 24));
    Key off = scaled(0, 0.1, 0.1);
    off.alpha = 0;
    // The copies of off take over its alpha of 0, so the glint shows only around the middle key.
    // Start 30 in a loop of 80 gives keys at 0, 30, 40, 52 and 80.
    Key before = off, on = scaled(start + 10, 1.2, 1.2), after = off, end = off;
    before.at = start;
    on.rotation = 0.4;
    after.at = std::min(duration - 1, start + 22);
    end.at = duration;
    return Track{bone, {off, before, on, after, end}};
}

// Makes a root bone without rotation or scaling; callers set a parent, an angle or a mirror
// afterwards.
Bone bone(const std::string& name, const std::string& frame, double x, double y, int z) {
    Bone b;
    b.name = name;
    b.frame = frame;
    b.x = x;
    b.y = y;
    b.z = z;
    return b;
}

// A full-screen sea placed at the design middle: foam at the shore that
// washes up and back, a softer line in the other phase, and glints.
Armature sea(const std::string& name, const std::string& sheet, const SeaLayout& layout, int duration) {
    Armature a;
    a.name = name;
    a.sheet = sheet;
    a.duration = duration;
    // The frame names come from the armature's name, not from the sheet's, so the name passed in
    // must match the drawn pictures.
    a.frames = {{name + "_0.png"}, {name + "_1.png"}, {name + "_2.png"}};
    // The shore may slope, so the foam lines sit at the mean of its two ends.
    const double shoreY = (layout.shoreLeft + layout.shoreRight) / 2 - kDesignMiddleY;
    const double up = layout.seaBelow ? 1 : -1;  // towards the sand
    a.bones.push_back(bone("foam", name + "_0.png", 0, shoreY, 2));
    a.bones.push_back(bone("swell", name + "_1.png", 0, shoreY, 1));
    // Halfway through the loop the foam has run 12 towards the sand and thinned to alpha 170.
    Key wash = moved(duration / 2, 0, 12 * up);
    wash.alpha = 170;
    a.tracks.push_back(swing("foam", duration, wash));
    // The swell does the reverse: it draws back 10 from the sand and is at its strongest just when
    // the foam is at its faintest.
    Key back = moved(duration / 2, 0, -10 * up);
    back.alpha = 255;
    Key start = faded(0, 140), end = faded(duration, 140);
    a.tracks.push_back(Track{"swell", {start, back, end}});
    // Glints over the water, spread between the shore and the horizon.
    const double top = layout.seaBelow ? -20 : (layout.horizon - 20);
    const double bottom = layout.seaBelow ? 10 : (layout.shoreLeft + 40);
    for (int i = 0; i < 5; ++i) {
        // The uneven glints are pushed 60 to the right to break up the row, giving -420, -160,
        // -20, 240 and 380.
        const double gx = -420 + 200 * i + (i % 2) * 60;
        // With the sea below, the heights repeat 30, 48, 66. Otherwise the glints climb from 20 to
        // 80 percent of the way between 40 above the shore's left end and 20 under the horizon.
        const double gy = layout.seaBelow ? 30 + 18 * (i % 3) : bottom + (top - bottom) * (0.2 + 0.15 * i);
        const std::string g = "glint" + std::to_string(i);
        a.bones.push_back(bone(g, name + "_2.png", gx, gy - kDesignMiddleY, 3));
        // The starts lie a fifth of the loop apart, so the glints light up in turn: 0, 36, 72, 108
        // and 144 in a loop of 180, where twinkle moves the 0 to 1.
        a.tracks.push_back(twinkle(g, duration, (duration / 5) * i));
    }
    return a;
}

Armature chair() {
    Armature a{"game_bg_chair", "game_bg_chair0", {{"game_bg_chair_0.png"}, {"game_bg_chair_1.png"}}, {}, 90, {}};
    a.bones = {bone("chair", "game_bg_chair_0.png", 0, 40, 1), bone("ball", "game_bg_chair_1.png", 118, -4, 2)};
    Key up = moved(45, 0, 46);
    up.rotation = 1.2;
    // The ball comes down round and the next loop opens with it flattened, which gives the look of
    // hitting the ground.
    Key land = scaled(90, 1, 1);
    a.tracks = {Track{"ball", {scaled(0, 1.12, 0.86), up, land}}};
    a.tracks[0].keys[0].easing = 2;  // out of the bounce fast, slowing at the top
    a.tracks[0].keys[1].easing = 1;
    return a;
}

Armature boat() {
    Armature a{"game_bg_boat", "game_bg_boat0",
               {{"game_bg_boat_0.png"}, {"game_bg_boat_1.png", 0.15, 0.0}, {"game_bg_boat_2.png", 0.0, 0.5}}, {}, 150, {}};
    Bone hull = bone("hull", "game_bg_boat_0.png", 0, 0, 2);
    // The sail has no motion of its own but follows the hull, and the flag follows both. The
    // flag's offset counts from the sail, so it rests at (-20, 188) from the boat's origin.
    Bone sail = bone("sail", "game_bg_boat_1.png", -20, 20, 1);
    sail.parent = "hull";
    Bone flag = bone("flag", "game_bg_boat_2.png", 0, 168, 3);
    flag.parent = "sail";
    a.bones = {hull, sail, flag};
    // The flag's pivot is at its left edge, so narrowing it to 0.75 pulls in the free end while
    // the other stays on the mast.
    a.tracks = {rock("hull", 150, 0.05, 5), swing("flag", 150, scaled(0, 0.75, 1.0))};
    return a;
}

// Only the armature's name varies; sheet and frames are fixed, so both trees of the list share one
// set of drawings.
Armature tree(const std::string& name) {
    // The trunk grows up from the origin; the crown leans away from the board
    // on its right.
    Armature a{name, "game_bg_tree_10",
               {{"game_bg_tree_1_0.png", 0.6, 0.0}, {"game_bg_tree_1_1.png", 0.0, 0.5}, {"game_bg_tree_1_2.png"}}, {}, 180, {}};
    a.bones.push_back(bone("trunk", "game_bg_tree_1_0.png", 0, 0, 1));
    const double angles[5] = {-1.2, -1.65, -2.15, -2.65, -3.1};  // clockwise from pointing right
    for (int i = 0; i < 5; ++i) {
        // All fronds start at the same point of the crown and turn about their left end. Their z
        // alternates between 2 and 3, so neighbours overlap in layers.
        Bone f = bone("frond" + std::to_string(i), "game_bg_tree_1_1.png", -24, 300, 2 + i % 2);
        f.rotation = angles[i];
        f.sx = f.sy = i == 2 ? 1.0 : 0.85;
        a.bones.push_back(f);
        // The sway grows from 0.05 to 0.09 across the fronds, so they don't move as one piece.
        a.tracks.push_back(rock(f.name, 180, 0.05 + 0.01 * i));
    }
    a.bones.push_back(bone("nuts", "game_bg_tree_1_2.png", -22, 288, 4));
    return a;
}

Armature videoButton() {
    Armature a{"credit_bg_video", "credit_bg_video0",
               {{"credit_bg_video_0.png"}, {"credit_bg_video_1.png"}, {"credit_bg_video_2.png"}}, {}, 80, {}};
    // The three bones are independent roots: the play sign pulses in place and does not ride up
    // with the set.
    a.bones = {bone("tv", "credit_bg_video_0.png", 0, 0, 1), bone("play", "credit_bg_video_1.png", 0, -6, 2),
               bone("glint", "credit_bg_video_2.png", 80, 70, 3)};
    a.tracks = {swing("tv", 80, moved(0, 0, 6)), swing("play", 80, scaled(0, 1.14, 1.14)), twinkle("glint", 80, 30)};
    return a;
}

Armature arenaButton() {
    // The cup's pivot lies a tenth above its lower edge, so it tips about its foot and not about
    // its middle.
    Armature a{"btn_arena", "btn_arena0", {{"btn_arena_0.png"}, {"btn_arena_1.png", 0.5, 0.1}, {"btn_arena_2.png"}}, {}, 90, {}};
    a.bones = {bone("sign", "btn_arena_0.png", 0, -20, 1), bone("cup", "btn_arena_1.png", 140, 80, 2),
               bone("glint0", "btn_arena_2.png", -150, 100, 3), bone("glint1", "btn_arena_2.png", 180, 150, 3)};
    a.tracks = {swing("sign", 90, scaled(0, 1.03, 1.03)), rock("cup", 90, 0.14, 6), twinkle("glint0", 90, 10),
                twinkle("glint1", 90, 50)};
    return a;
}

Armature creditButton() {
    Armature a{"btn_credit", "btn_credit0", {{"btn_credit_0.png"}, {"btn_credit_1.png"}}, {}, 100, {}};
    a.bones = {bone("bottle", "btn_credit_0.png", 0, -30, 1), bone("heart", "btn_credit_1.png", 30, 20, 2)};
    Key rise = moved(70, 30, 90);
    rise.alpha = 0;
    rise.sx = rise.sy = 1.3;
    // The end key copies rise after its alpha and size are set, so the heart stays invisible from
    // frame 70 to 100. The jump back to the start is hidden too, since the first key also has
    // alpha 0.
    Key start = faded(0, 0), shown = moved(15, 5, 15), end = rise;
    end.at = 100;
    a.tracks = {rock("bottle", 100, 0.1), Track{"heart", {start, shown, rise, end}}};
    return a;
}

Armature settingButton() {
    Armature a{"btn_setting", "btn_setting0", {{"btn_setting_0.png"}, {"btn_setting_1.png"}, {"btn_setting_2.png"}}, {}, 240, {}};
    a.bones = {bone("buoy", "btn_setting_2.png", -30, -10, 0), bone("big", "btn_setting_0.png", -30, -10, 1),
               bone("small", "btn_setting_1.png", 80, 72, 2)};
    // Two teeth a loop on each gear, so the end meets the start.
    Key a0 = turned(0, 0), a1 = turned(240, kTurn * 2 / 10), b0 = turned(0, 0), b1 = turned(240, -kTurn * 2 / 8);
    // The default easing would slow the gears to a halt at each loop end. The big one turns two
    // tenths of a circle, 72 degrees, and the small one two eighths, 90 degrees, the other way, so
    // equal numbers of teeth pass where they meet.
    a0.easing = a1.easing = b0.easing = b1.easing = 0;
    a.tracks = {Track{"big", {a0, a1}}, Track{"small", {b0, b1}}};
    return a;
}

Armature noticeButton() {
    // The bell's pivot is near its top, so it swings as if hung there.
    Armature a{"btn_notice", "btn_notice0", {{"btn_notice_0.png", 0.5, 0.9}, {"btn_notice_1.png"}}, {}, 60, {}};
    a.bones = {bone("bell", "btn_notice_0.png", 0, 50, 1), bone("dot", "btn_notice_1.png", 40, 50, 2)};
    a.tracks = {rock("bell", 60, 0.25), swing("dot", 60, scaled(0, 1.3, 1.3))};
    return a;
}

Armature title() {
    Armature a{"menu_title", "menu_title0", {{"menu_title_0.png"}, {"menu_title_1.png"}, {"menu_title_2.png"}}, {}, 120, {}};
    a.bones = {bone("quorvel", "menu_title_0.png", 0, 68, 1), bone("varn", "menu_title_1.png", 0, -80, 2),
               bone("glint0", "menu_title_2.png", -300, 100, 3), bone("glint1", "menu_title_2.png", 200, -100, 3)};
    // Where one word gets wider and lower, the other gets narrower and taller.
    Key q = scaled(0, 1.05, 0.96), v = scaled(0, 0.96, 1.06);
    Track tq = swing("quorvel", 120, q);
    Track tv{"varn", {key(0), key(30), v, key(90), key(120)}};
    // The peak was made with time 0 and has to move to 60 to stand in order between the keys at 30
    // and 90.
    tv.keys[2].at = 60;
    a.tracks = {tq, tv, twinkle("glint0", 120, 20), twinkle("glint1", 120, 80)};
    return a;
}

Armature fish() {
    Armature a{"menu_fish", "menu_fish0",
               {{"menu_fish_0.png"}, {"menu_fish_1.png", 0.05, 0.5}, {"menu_fish_2.png"}, {"menu_fish_3.png", 0.05, 0.5}}, {}, 600, {}};
    // Two fish cross the sea in opposite directions.
    Bone a1 = bone("fishA", "menu_fish_0.png", -640, -160, 1);
    a1.sx = -1;  // the drawing looks left; this one swims right
    Bone t1 = bone("tailA", "menu_fish_1.png", 58, -2, 0);
    // The tail inherits the mirroring of its fish, so both tails can use the same offset of 58.
    t1.parent = "fishA";
    Bone a2 = bone("fishB", "menu_fish_2.png", 640, 110, 1);
    Bone t2 = bone("tailB", "menu_fish_3.png", 58, -2, 0);
    t2.parent = "fishB";
    a.bones = {a1, t1, a2, t2};
    // The first fish goes from -640 to 640 and the second the other way. Both jump back to their
    // starting side when the loop restarts.
    Key sA0 = moved(0, 0, 0), sA1 = moved(600, 1280, 40);
    Key sB0 = moved(0, 0, 0), sB1 = moved(600, -1280, -30);
    sA0.easing = sA1.easing = sB0.easing = sB1.easing = 0;
    a.tracks = {Track{"fishA", {sA0, sA1}}, Track{"fishB", {sB0, sB1}}};
    for (const char* tail : {"tailA", "tailB"}) {
        Track wag{tail, {}};
        // The tail flips every 15 frames. Frame 600 is step 40, an even one like step 0, so the
        // last pose equals the first.
        for (int at = 0; at <= 600; at += 15) wag.keys.push_back(turned(at, (at / 15) % 2 ? 0.35 : -0.35));
        a.tracks.push_back(wag);
    }
    return a;
}

Armature hand() {
    // The origin is the fingertip: the tapping hand comes down onto it.
    Armature a{"how_to_play", "how_to_play0", {{"how_to_play_0.png", 43.0 / 150, 1 - 8.0 / 180}, {"how_to_play_1.png"}}, {}, 48, {}};
    a.bones = {bone("ring", "how_to_play_1.png", 0, 0, 1), bone("hand", "how_to_play_0.png", 0, 0, 2)};
    Key high = moved(0, 10, 22), press = moved(14, 0, 0), up = moved(28, 10, 22), end = moved(48, 10, 22);
    press.sx = press.sy = 0.92;
    // The ring reaches full alpha at frame 14, when the fingertip lands, then spreads to 1.2 and
    // is gone by frame 34.
    Key r0 = scaled(0, 0.2, 0.2), r1 = scaled(14, 0.3, 0.3), r2 = scaled(34, 1.2, 1.2), r3 = r2;
    r0.alpha = r1.alpha = 0;
    r1.alpha = 255;
    r2.alpha = 0;
    r3.at = 48;
    // r3 was copied before r2 got its alpha of 0, so it needs its own, or the ring would come back
    // by frame 48.
    r3.alpha = 0;
    a.tracks = {Track{"hand", {high, press, up, end}}, Track{"ring", {r0, r1, r2, r3}}};
    return a;
}

Armature flower() {
    Armature a{"load_flower", "load_flower0",
               {{"load_flower_0.png", 0.5, 0.0}, {"load_flower_1.png"}, {"load_flower_2.png", 0.5, 0.0}}, {}, 120, {}};
    a.bones.push_back(bone("stem", "load_flower_2.png", 0, 0, 1));
    // A bone without a picture at the top of the stem. Petals and face hang on it, so one track
    // rocks them together.
    Bone head;
    head.name = "head";
    head.parent = "stem";
    head.y = 210;
    head.z = 2;
    a.bones.push_back(head);
    for (int i = 0; i < 8; ++i) {
        Bone p = bone("petal" + std::to_string(i), "load_flower_0.png", 0, 0, 3);
        p.parent = "head";
        // Eight petals, 45 degrees apart, each turning about the middle of its lower edge, which
        // sits at the centre of the head.
        p.rotation = i * kTurn / 8;
        a.bones.push_back(p);
        a.tracks.push_back(swing(p.name, 120, scaled(0, 1.08, 0.9)));
    }
    Bone face = bone("face", "load_flower_1.png", 0, 0, 4);
    face.parent = "head";
    a.bones.push_back(face);
    a.tracks.push_back(rock("head", 120, 0.1));
    a.tracks.push_back(rock("stem", 120, 0.03));
    return a;
}

Armature spinner(bool white) {
    const std::string name = white ? "load_circle_w" : "load_circle_y";
    Armature a{name, name + "0", {{name + "_0.png"}}, {}, 48, {}};
    a.bones = {bone("arc", name + "_0.png", 0, 0, 1)};
    // A full turn ends on the angle it began with, and without easing the speed stays even across
    // the loop's seam.
    Key k0 = turned(0, 0), k1 = turned(48, kTurn);
    k0.easing = k1.easing = 0;
    a.tracks = {Track{"arc", {k0, k1}}};
    return a;
}

// An armature the game loads but never shows, over frames of another sheet.
Armature floating() {
    Armature a{"data_scene_floating", "game_bg_chair0", {{"game_bg_chair_1.png"}}, {}, 120, {}};
    a.bones = {bone("ball", "game_bg_chair_1.png", 0, 0, 1)};
    a.tracks = {swing("ball", 120, moved(0, 0, 14))};
    return a;
}

}  // namespace

// Twenty names serve 23 armatures, because the data_scene ones borrow the tree, arena sea and
// chair sheets. The list is kept by hand: an armature with a new sheet needs an entry here too.
std::vector<std::string> armatureSheets() {
    return {"game_bg_chair0", "game_bg_boat0", "game_bg_tree_10", "game_bg_wave0", "credit_bg_wave0",
            "credit_bg_video0", "arena_bg_wave0", "btn_arena0", "btn_credit0", "btn_setting0", "btn_notice0",
            "menu_title0", "menu_wave0", "menu_fish0", "how_to_play0", "how_to_play_wave0", "load_flower0",
            "load_wave0", "load_circle_w0", "load_circle_y0"};
}

std::vector<ArmatureText> armatureDescriptions(const FrameSizes& sizes) {
    const std::vector<Armature> armatures = {
        chair(),
        boat(),
        tree("game_bg_tree_1"),
        sea("game_bg_wave", "game_bg_wave0", kGameSea, 180),
        tree("data_scene_bg_tree"),
        [] {
            // Built under the arena's name and renamed afterwards, because sea derives the frame
            // names from it; the new name would point to pictures such as data_scene_wave_0.png,
            // which are not on this sheet.
            Armature a = sea("arena_bg_wave", "arena_bg_wave0", kArenaSea, 200);
            a.name = "data_scene_wave";
            return a;
        }(),
        floating(),
        sea("credit_bg_wave", "credit_bg_wave0", kCreditSea, 200),
        videoButton(),
        sea("arena_bg_wave", "arena_bg_wave0", kArenaSea, 200),
        arenaButton(),
        creditButton(),
        settingButton(),
        noticeButton(),
        title(),
        sea("menu_wave", "menu_wave0", kMenuSea, 200),
        fish(),
        hand(),
        sea("how_to_play_wave", "how_to_play_wave0", kGameSea, 180),
        flower(),
        sea("load_wave", "load_wave0", kLoadSea, 200),
        spinner(true),
        spinner(false),
    };
    std::vector<ArmatureText> out;
    for (const Armature& a : armatures) out.push_back({a.name, describe(a, sizes)});
    return out;
}

}  // namespace art
