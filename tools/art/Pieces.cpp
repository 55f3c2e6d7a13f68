/*
 * Renders the animation frames of the pieces. pieceSheet asks pieceFrame for every frame of every
 * action; that turns the frame number into a time from 0 to 1 and passes it to the action's own
 * function, which picks a Pose, mostly by blending key poses, and fills an Effects. drawFrame then
 * paints both in fixed layers. A frame depends only on its level, action and number, so frames can
 * be drawn in any order.
 */
#include "Pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Creature.h"

namespace art {

namespace {

constexpr double kGroundX = kPieceWidth / 2.0;
// The line the feet stand on; y grows downwards, so lifting a creature lowers its y. The bubble,
// centred at 112 with radius 56, spans 56 to 168 and thus dips 8 below this line.
constexpr double kGroundY = 160;
constexpr double kBubbleX = kPieceWidth / 2.0;
constexpr double kBubbleY = 112;
constexpr double kBubbleR = 56;

using Spot = std::array<double, 4>;  // x, y, size, alpha

// Everything around the creature in one frame.
struct Effects {
    // The defaults draw just the creature and its shadow: a value of 0 switches off the ring, the
    // wash and the orb, and empty lists add nothing.
    double ring = 0;          // the selection ring under the feet
    double shadow = 1;
    bool inBubble = false;
    double bubbleR = kBubbleR, wobble = 0, bubbleAlpha = 1;
    double alpha = 1;         // of the creature
    double wash = 0;          // white over the creature
    bool hidden = false;
    double orb = 0, orbAlpha = 0, rays = 0;
    Colour sparkleColour = rgb(255, 240, 150);
    std::vector<Spot> sparkles, puffs, hearts, drops, notes;
};

// Key times must rise strictly within a list, because at() divides by the distance between
// neighbours.
struct Key {
    double t;
    Pose pose;
};

// Eases in and out with no speed at either end: 0.25 becomes about 0.16, 0.5 stays 0.5, and 0 and
// 1 are kept.
double smooth(double t) { return t * t * (3 - 2 * t); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Mixes field by field into a fresh Pose, so a field without a line here would fall back to its
// default during a transition. The wink is not mixed but switches to the second pose at t = 0.5.
Pose blend(const Pose& a, const Pose& b, double t) {
    Pose p;
    p.sx = lerp(a.sx, b.sx, t);
    p.sy = lerp(a.sy, b.sy, t);
    p.lift = lerp(a.lift, b.lift, t);
    p.lean = lerp(a.lean, b.lean, t);
    p.armLeft = lerp(a.armLeft, b.armLeft, t);
    p.armRight = lerp(a.armRight, b.armRight, t);
    p.eyes = lerp(a.eyes, b.eyes, t);
    p.mouth = lerp(a.mouth, b.mouth, t);
    p.scale = lerp(a.scale, b.scale, t);
    p.wink = t < 0.5 ? a.wink : b.wink;
    p.lookX = lerp(a.lookX, b.lookX, t);
    return p;
}

// The list must not be empty. Times outside it hold the first or last pose. With keys at 0.25 and
// 0.55, t = 0.4 gives u = 0.5, halfway between the two poses. An earlier key would already have
// matched, so u lies above 0 and at most at 1.
Pose at(const std::vector<Key>& keys, double t) {
    if (t <= keys.front().t) return keys.front().pose;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            const double u = (t - keys[i - 1].t) / (keys[i].t - keys[i - 1].t);
            return blend(keys[i - 1].pose, keys[i].pose, smooth(u));
        }
    }
    return keys.back().pose;
}

Pose idle() { return Pose{}; }

// The pose of a selected piece. Standing up and moving end in it and sitting down starts from it,
// so a change here keeps those actions joined.
Pose stood() {
    Pose p;
    p.sx = 0.95;
    p.sy = 1.08;
    p.lift = 4;
    p.armLeft = p.armRight = 0.9;
    p.mouth = 0.7;
    return p;
}

// Here and in squash the body gets wider as it gets lower, while jump does the opposite, so its
// bulk seems to stay about the same.
Pose crouch() {
    Pose p;
    p.sx = 1.12;
    p.sy = 0.84;
    p.armLeft = p.armRight = -0.4;
    p.eyes = 0.6;
    return p;
}

Pose jump(double lift) {
    Pose p;
    p.sx = 0.92;
    p.sy = 1.12;
    p.lift = lift;
    p.armLeft = p.armRight = 0.85;
    p.mouth = 0.8;
    return p;
}

Pose squash() {
    Pose p;
    p.sx = 1.14;
    p.sy = 0.84;
    p.eyes = -1;
    p.armLeft = p.armRight = 0.2;
    return p;
}

// The curled pose inside a bubble, lifted so the body sits at the bubble's middle.
Pose curled(int level, double bob) {
    double w, h;
    creatureSize(level, w, h);
    Pose p;
    p.scale = 0.8;
    p.eyes = 0;
    p.armLeft = p.armRight = -0.6;
    // The body's middle is 3 + h / 2 above the feet before scaling. For h = 60 that is 26.4 at
    // scale 0.8, so the lift is 44 - 26.4 = 17.6 and the middle comes to y = 116, 4 below the
    // bubble's centre. bob is added on top.
    p.lift = (kGroundY - kBubbleY - 4) - (3 + h / 2) * p.scale + bob;
    return p;
}

void drawFrame(cairo_t* cr, int level, const Pose& pose, const Effects& fx) {
    double w, h;
    creatureSize(level, w, h);
    // The shadow narrows as the creature rises: no lift gives 1, a lift of 40 gives one half.
    // Negative lifts count as 0.
    const double liftShrink = 1.0 / (1.0 + std::max(0.0, pose.lift) / 40.0);
    if (!fx.inBubble && !fx.hidden)
        groundShadow(cr, kGroundX, kGroundY, w * 0.48 * pose.scale * liftShrink, 0.22 * fx.shadow * fx.alpha);
    // The ring is painted before the creature so that the feet cover it. It grows with its
    // strength, from a half-width of 8 up to w * 0.62 + 8, and the narrow golden stroke runs along
    // the middle of the wide pale one.
    if (fx.ring > 0) {
        cairo_new_path(cr);
        ellipse(cr, kGroundX, kGroundY, w * 0.62 * fx.ring + 8, (w * 0.62 * fx.ring + 8) * 0.3);
        stroke(cr, rgb(255, 250, 190, 0.95 * fx.ring), 6, true);
        stroke(cr, rgb(255, 200, 60, 0.9 * fx.ring), 2.5);
    }
    if (fx.orbAlpha > 0) {
        const double cx = kGroundX, cy = kGroundY - 3 - h / 2;
        // Moves the origin to the body's middle so that the rays can turn round it. The shift and
        // rotation end with this block; otherwise they would move every later layer.
        Saved s(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, fx.rays);
        // Eight thin wedges, 45 degrees apart and 0.24 radians wide, reach 1.9 times the orb's
        // radius, so they stick out past the larger glow at 1.3.
        for (int i = 0; i < 8; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            const double a = i * M_PI / 4;
            cairo_line_to(cr, fx.orb * 1.9 * std::cos(a - 0.12), fx.orb * 1.9 * std::sin(a - 0.12));
            cairo_line_to(cr, fx.orb * 1.9 * std::cos(a + 0.12), fx.orb * 1.9 * std::sin(a + 0.12));
            cairo_close_path(cr);
            fill(cr, rgb(255, 245, 170, 0.35 * fx.orbAlpha));
        }
        glow(cr, 0, 0, fx.orb * 1.3, rgb(255, 240, 160, fx.orbAlpha));
        glow(cr, 0, 0, fx.orb * 0.7, rgb(255, 255, 255, fx.orbAlpha));
    }
    // The creature is first drawn into a picture of its own, so that alpha and tint act on the
    // whole figure and overlapping limbs don't show through. Scales near 0, which removeFrame
    // reaches, are skipped. The bubble's tint takes precedence over the wash.
    if (!fx.hidden && fx.alpha > 0 && pose.scale > 0.01) {
        const Picture p = creaturePicture(level, pose, kPieceWidth, kPieceHeight, kGroundX, kGroundY);
        if (fx.inBubble)
            paintTinted(cr, p, rgb(170, 215, 255), 0.3, fx.alpha);
        else if (fx.wash > 0)
            paintTinted(cr, p, rgb(255, 255, 235), fx.wash, fx.alpha);
        else
            paintPicture(cr, p, fx.alpha);
    }
    // The bubble goes over the creature to enclose it, and the loose effects follow on top of
    // both.
    if (fx.inBubble) bubble(cr, kBubbleX, kBubbleY, fx.bubbleR, fx.wobble, fx.bubbleAlpha);
    for (const Spot& d : fx.drops) {
        cairo_new_path(cr);
        ellipse(cr, d[0], d[1], d[2], d[2] * 0.8);
        fill(cr, rgb(200, 235, 255, 0.8 * d[3]), true);
        stroke(cr, rgb(255, 255, 255, d[3]), 1.5);
    }
    for (const Spot& p : fx.puffs) puff(cr, p[0], p[1], p[2], p[3]);
    for (const Spot& s : fx.sparkles) sparkle(cr, s[0], s[1], s[2], fx.sparkleColour, s[3]);
    for (const Spot& hs : fx.hearts) {
        if (hs[3] <= 0) continue;
        heart(cr, hs[0], hs[1], hs[2]);
        fill(cr, rgb(255, 90, 120, hs[3]), true);
        stroke(cr, rgb(255, 255, 255, hs[3]), 1.5);
    }
    for (const Spot& n : fx.notes) {
        if (n[3] <= 0) continue;
        cairo_new_path(cr);
        ellipse(cr, n[0], n[1], n[2] * 0.45, n[2] * 0.35);
        fill(cr, rgb(90, 70, 160, n[3]));
        cairo_new_path(cr);
        cairo_move_to(cr, n[0] + n[2] * 0.4, n[1]);
        cairo_line_to(cr, n[0] + n[2] * 0.4, n[1] - n[2] * 1.3);
        cairo_line_to(cr, n[0] + n[2] * 0.9, n[1] - n[2] * 1.0);
        stroke(cr, rgb(90, 70, 160, n[3]), 2.2);
    }
}

// Points spread on a circle around the figure's middle.
std::vector<Spot> burst(int count, double radius, double size, double alpha, double cy, double turn = 0) {
    std::vector<Spot> spots;
    for (int i = 0; i < count; ++i) {
        // The points start at angle turn and lie on a circle flattened to 0.85 of its height.
        // Every second one is smaller: burst(4, 52, 7, ...) alternates between sizes 7 and 4.9.
        const double a = turn + 2 * M_PI * i / count;
        spots.push_back({kGroundX + radius * std::cos(a), cy + radius * 0.85 * std::sin(a),
                         size * (i % 2 ? 0.7 : 1.0), alpha});
    }
    return spots;
}

// Uses the unscaled body of the level without any pose: h = 60 gives 160 - 3 - 30 = 127. The orb
// in drawFrame is placed by the same sum, so sparkles and orb share a centre.
double bodyMiddle(int level) {
    double w, h;
    creatureSize(level, w, h);
    return kGroundY - 3 - h / 2;
}

void standupFrame(cairo_t* cr, int level, double t) {
    Effects fx;
    if (level == 10) {  // the top piece only shows off, it is never selected
        const std::vector<Key> keys = {{0, idle()}, {0.2, crouch()}, {0.45, jump(18)}, {0.7, squash()}, {1, idle()}};
        // The sparkles stay off until t = 0.3, are strongest at 0.6 and are gone again at 0.9.
        const double s = std::sin(M_PI * std::clamp((t - 0.3) / 0.6, 0.0, 1.0));
        fx.sparkles = burst(5, 46, 9, s, bodyMiddle(10) - 30, t * 2);
        drawFrame(cr, level, at(keys, t), fx);
        return;
    }
    const std::vector<Key> keys = {{0, idle()}, {0.25, crouch()}, {0.55, jump(16)}, {0.8, squash()}, {1, stood()}};
    // The ring starts at t = 0.45, during the jump, is half grown at 0.725 and full in the last
    // frame.
    fx.ring = std::clamp((t - 0.45) / 0.55, 0.0, 1.0);
    drawFrame(cr, level, at(keys, t), fx);
}

void sitdownFrame(cairo_t* cr, int level, double t) {
    Pose half = squash();
    half.eyes = 1;
    const std::vector<Key> keys = {{0, stood()}, {0.4, half}, {0.75, blend(idle(), stood(), 0.15)}, {1, idle()}};
    Effects fx;
    // Starts with the full ring that standing up ends with, and loses it by two thirds of the way,
    // before the creature has settled.
    fx.ring = std::max(0.0, 1 - t * 1.5);
    drawFrame(cr, level, at(keys, t), fx);
}

void moveFrame(cairo_t* cr, int level, double t) {
    // Starts in the air, so the first frame already shows the creature above its place. It lands
    // at a third of the time, just when the ring begins to grow, and ends standing with the full
    // ring.
    const std::vector<Key> keys = {{0, jump(22)}, {0.33, squash()}, {0.66, blend(stood(), jump(6), 0.5)}, {1, stood()}};
    Effects fx;
    fx.ring = std::clamp(t * 1.5 - 0.5, 0.0, 1.0);
    if (t > 0.2) {
        // Dust comes from both sides of the feet once t passes 0.2: over the remaining time it
        // drifts from 30 to 48 away from the middle, grows from 7 to 12 and fades to nothing.
        const double u = (t - 0.2) / 0.8;
        const double a = 0.9 * (1 - u);
        fx.puffs = {{kGroundX - 30 - 18 * u, kGroundY - 4 - 6 * u, 7 + 5 * u, a},
                    {kGroundX + 30 + 18 * u, kGroundY - 4 - 6 * u, 7 + 5 * u, a}};
    }
    drawFrame(cr, level, at(keys, t), fx);
}

void removeFrame(cairo_t* cr, int level, double t) {
    Pose p = idle();
    p.eyes = -1;
    p.mouth = 0.6;
    p.armLeft = p.armRight = 0.8;
    Effects fx;
    const double cy = bodyMiddle(level);
    // The scale reaches 0 at about t = 0.952, a little early, and the limit keeps it from turning
    // negative. Just before that, hidden takes away the creature and its shadow, while the
    // sparkles last to the end at alpha 0.3.
    p.scale = std::max(0.0, 1 - t * 1.05);
    p.lift = 14 * t;
    fx.wash = std::min(1.0, 0.4 + t);
    fx.alpha = 1 - 0.5 * t;
    fx.hidden = t > 0.95;
    fx.sparkles = burst(8, 20 + 50 * t, 10 * (1 - 0.5 * t), 1 - 0.7 * t, cy - 10 * t, t);
    drawFrame(cr, level, p, fx);
}

void sellcuteFrame(cairo_t* cr, int level, double t) {
    Effects fx;
    const double cy = bodyMiddle(level);
    double w, h;
    creatureSize(level, w, h);
    const double s = std::sin(M_PI * t);
    // The level's remainder picks one of three acts: 3, 6 and 9 wave, 1, 4, 7 and 10 hop, 2, 5, 8
    // and 11 wiggle. Each starts and ends idle, so it joins the resting picture, and s lets the
    // extras fade in and out with it.
    switch (level % 3) {
        case 0: {  // a wave and a heart
            Pose a = idle(), b = idle(), c = idle();
            a.lean = -0.12, a.armRight = 1.0, a.eyes = -1, a.mouth = 0.5;
            b.lean = 0.08, b.armRight = 0.6, b.eyes = -1, b.mouth = 0.5;
            c.lean = -0.06, c.armRight = 1.0, c.wink = 1, c.mouth = 0.7;
            const std::vector<Key> keys = {{0, idle()}, {0.25, a}, {0.5, b}, {0.75, c}, {1, idle()}};
            fx.hearts = {{kGroundX + w * 0.45, cy - h * 0.45 - 30 * t, 10 + 4 * s, std::min(1.0, s * 1.6)}};
            drawFrame(cr, level, at(keys, t), fx);
            break;
        }
        case 1: {  // a happy hop with a song
            Pose up = jump(12);
            up.eyes = -1;
            const std::vector<Key> keys = {{0, idle()}, {0.2, crouch()}, {0.5, up}, {0.8, squash()}, {1, idle()}};
            fx.notes = {{kGroundX - w * 0.55, cy - h * 0.3 - 20 * t, 9, std::min(1.0, s * 1.5)},
                        {kGroundX + w * 0.55, cy - h * 0.5 - 16 * t, 7, std::min(1.0, s * 1.2)}};
            drawFrame(cr, level, at(keys, t), fx);
            break;
        }
        default: {  // a wiggle with sparkles
            Pose l = idle(), r = idle();
            l.lean = -0.16, l.sx = 1.06, l.sy = 0.95, l.armLeft = 0.9, l.eyes = -1, l.lookX = -1;
            r.lean = 0.16, r.sx = 1.06, r.sy = 0.95, r.armRight = 0.9, r.eyes = -1, r.lookX = 1;
            const std::vector<Key> keys = {{0, idle()}, {0.25, l}, {0.5, r}, {0.75, l}, {1, idle()}};
            fx.sparkles = burst(3, w * 0.7, 8, std::min(1.0, s * 1.5), cy - 10, t * 3);
            drawFrame(cr, level, at(keys, t), fx);
            break;
        }
    }
}

// The bubble look: the creature curled inside; `phase` runs round the loop.
void buriedFrame(cairo_t* cr, int level, double phase) {
    // Wobble and bob both follow one full sine, so phase 1 would equal phase 0 and the loop closes
    // without a jump.
    Effects fx;
    fx.inBubble = true;
    fx.shadow = 0;
    fx.wobble = std::sin(2 * M_PI * phase);
    drawFrame(cr, level, curled(level, 2 * std::sin(2 * M_PI * phase)), fx);
    // drawFrame gives no shadow to a creature in a bubble, so a fixed one is added here, 6 below
    // the ground line.
    groundShadow(cr, kGroundX, kGroundY + 6, 40, 0.15);
}

void buryFrame(cairo_t* cr, int level, double phase) { buriedFrame(cr, level, phase); }

void showFrame(cairo_t* cr, int level, double t) {
    // The first frame is the bubble at phase 0, the same as the first frame of the bury loop, so
    // the two actions meet there.
    if (t <= 0) {
        buriedFrame(cr, level, 0);
        return;
    }
    if (t < 0.3) {  // the bubble swells and shakes
        const double u = t / 0.3;
        Effects fx;
        fx.inBubble = true;
        fx.shadow = 0;
        // The bubble grows from 56 to 61.6 while it shakes through three full swings that get
        // stronger. The eyes change halfway, just after t = 0.15.
        fx.bubbleR = kBubbleR * (1 + 0.1 * u);
        fx.wobble = std::sin(6 * M_PI * u) * u;
        Pose p = curled(level, 0);
        p.eyes = u > 0.5 ? 1 : 0;
        drawFrame(cr, level, p, fx);
        return;
    }
    // Popped: drops fly apart while the creature springs out and lands.
    Effects fx;
    const double u = (t - 0.3) / 0.7;
    // The drops exist until u = 0.6, which is t = 0.72. They start at a radius of 58.8, near the
    // swollen bubble's edge, and reach 84, sinking by up to 12 and fading to 0.
    if (u < 0.6) {
        const double d = u / 0.6;
        for (int i = 0; i < 10; ++i) {
            const double a = 2 * M_PI * i / 10 + 0.3;
            const double r = kBubbleR * (1.05 + 0.45 * d);
            fx.drops.push_back({kBubbleX + r * std::cos(a), kBubbleY + r * std::sin(a) + 12 * d * d, 4.5 * (1 - 0.5 * d), 1 - d});
        }
    }
    // The first key repeats the last pose seen inside the bubble, eyes included, so the creature
    // doesn't jump when the bubble bursts.
    Pose start = curled(level, 0);
    start.eyes = 1;
    const std::vector<Key> keys = {{0, start}, {0.3, jump(14)}, {0.6, squash()}, {0.8, blend(idle(), jump(4), 0.5)}, {1, idle()}};
    fx.sparkles = burst(4, 52, 7, std::max(0.0, 1 - u * 1.6), bodyMiddle(level), 0.4);
    drawFrame(cr, level, at(keys, u), fx);
}

// Four stages follow each other, and their limits must agree when one is changed: the orb is 46 at
// t = 0.3 on both sides, the scale 1.2 and the wash 0.4 at t = 0.5, and the sparkle radius 55, 65
// and 75 at the three joins.
void upgradeFrame(cairo_t* cr, int level, double t) {
    Effects fx;
    fx.sparkleColour = rgb(255, 230, 120);
    const double cy = bodyMiddle(level);
    Pose p = idle();
    if (t < 0.3) {  // a growing orb of light
        const double u = t / 0.3;
        fx.hidden = true;
        fx.orb = 12 + 34 * u;
        fx.orbAlpha = 0.5 + 0.5 * u;
        fx.rays = u * 0.8;
        fx.sparkles = burst(6, 30 + 25 * u, 6 + 4 * u, u, cy, -u);
    } else if (t < 0.5) {  // the creature comes out of the light
        const double u = (t - 0.3) / 0.2;
        p.scale = 0.55 + 0.65 * u;
        p.armLeft = p.armRight = 1;
        p.mouth = 0.9;
        p.eyes = -1;
        fx.wash = 1 - 0.6 * u;
        fx.orb = 46;
        fx.orbAlpha = 1 - u;
        fx.rays = 0.8 + 0.4 * u;
        fx.sparkles = burst(8, 55 + 10 * u, 9, 1, cy, 0.2);
    } else if (t < 0.75) {  // a bounce
        const double u = (t - 0.5) / 0.25;
        Pose big = idle();
        big.scale = 1.2;
        big.armLeft = big.armRight = 1;
        big.mouth = 0.9;
        big.eyes = -1;
        Pose low = squash();
        p = blend(big, low, smooth(u));
        fx.wash = 0.4 * (1 - u);
        fx.sparkles = burst(8, 65 + 10 * u, 9 * (1 - 0.3 * u), 1 - 0.3 * u, cy, 0.2 + 0.3 * u);
    } else {  // settles
        const double u = (t - 0.75) / 0.25;
        p = blend(squash(), idle(), smooth(u));
        fx.sparkles = burst(8, 75 + 8 * u, 6 * (1 - u), 0.7 * (1 - u), cy, 0.5 + 0.3 * u);
    }
    drawFrame(cr, level, p, fx);
}

}  // namespace

// The list is copied from the frame table on the first call and then kept, so the returned
// reference stays valid. The frame counts are indexed by level - 1.
const std::vector<PieceAction>& pieceActions() {
    static const std::vector<PieceAction> actions = [] {
        std::vector<PieceAction> list;
        for (const auto& entry : PIECE_ANIMATION_FRAMES) list.push_back({entry.first, entry.second});
        return list;
    }();
    return actions;
}

Picture pieceFrame(int level, const std::string& action, int i) {
    // Levels count from 1. An unknown action leaves n at 0, matches no branch below and returns an
    // empty picture.
    int n = 0;
    for (const PieceAction& a : pieceActions())
        if (action == a.name) n = a.frames[level - 1];
    Canvas c(kPieceWidth, kPieceHeight);
    cairo_t* cr = c.cr();
    // Loops divide by the count, one-shot actions end on their last frame.
    const double t = n > 1 ? double(i) / (n - 1) : 0;
    // With four frames the bury loop gets 0, 0.25, 0.5 and 0.75, leaving out 1 because it would
    // repeat the first frame. remove gets 0.25 to 1, so its first frame already differs from the
    // resting piece. The other actions use t, which runs from 0 to 1 inclusive.
    if (action == "bury")
        buryFrame(cr, level, double(i) / std::max(1, n));
    else if (action == "move")
        moveFrame(cr, level, t);
    else if (action == "remove")
        removeFrame(cr, level, double(i + 1) / std::max(1, n));
    else if (action == "sellcute")
        sellcuteFrame(cr, level, t);
    else if (action == "show")
        showFrame(cr, level, t);
    else if (action == "sitdown")
        sitdownFrame(cr, level, t);
    else if (action == "standup")
        standupFrame(cr, level, t);
    else if (action == "upgrade")
        upgradeFrame(cr, level, t);
    return c.picture();
}

Sheet pieceSheet(int level) {
    Sheet sheet("p_" + std::to_string(level) + "_ani");
    for (const PieceAction& a : pieceActions()) {
        for (int i = 0; i < a.frames[level - 1]; ++i) {
            char name[64];
            // File numbers start at 1 while pieceFrame counts from 0: level 3's first move frame
            // is p_3_move_0001.png. A count of 0 adds no picture for that action.
            std::snprintf(name, sizeof name, "p_%d_%s_%04d.png", level, a.name.c_str(), i + 1);
            sheet.add(name, pieceFrame(level, a.name, i));
        }
    }
    return sheet;
}

Picture pieceIdle(int level) {
    Canvas c(kPieceWidth, kPieceHeight);
    drawFrame(c.cr(), level, idle(), Effects{});
    return c.picture();
}

Picture pieceSilhouette(int level) {
    const Picture p = creaturePicture(level, idle(), kPieceWidth, kPieceHeight, kGroundX, kGroundY);
    Canvas c(kPieceWidth, kPieceHeight);
    // The full tint leaves only the figure's outline in one flat colour. The question mark is
    // edged in that same colour and centred on the body's middle, so it follows the height of each
    // level.
    paintTinted(c.cr(), p, rgb(70, 78, 100), 1.0);
    text(c.cr(), "?", kGroundX, bodyMiddle(level), 40, rgb(235, 235, 245), true, 2, rgb(70, 78, 100));
    return c.picture();
}

}  // namespace art
