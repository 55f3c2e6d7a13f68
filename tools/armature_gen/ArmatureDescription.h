#pragma once
// A small description of one armature (its bones, displays, movements and key
// frames, and the sprite sheet of its skins) from which armature-gen writes
// the armature file in every form. README.md describes the text format.
#include <array>
#include <string>
#include <vector>

namespace armature_gen {

struct Pose {
    double x = 0, y = 0;
    int z = 0;
    double skewX = 0, skewY = 0;
    double scaleX = 1, scaleY = 1;
};

struct Colour {
    bool set = false;
    int a = 255, r = 255, g = 255, b = 255;
};

struct Display {
    enum Kind { SPRITE = 0, ARMATURE = 1, PARTICLE = 2 };
    Kind kind = SPRITE;
    std::string name;  // frame, armature or particle property list
    Pose skin;         // a sprite's own transform (no z order)
};

struct Bone {
    std::string name;
    std::string parent;
    Pose pose;
    Colour colour;
    std::vector<Display> displays;
};

struct KeyFrame {
    int index = 0;     // start frame within the movement
    int duration = 1;  // frames until the next key frame (1 for the last)
    Pose pose;
    Colour colour;
    int displayIndex = 0;
    int easing = 0;
    std::vector<double> easingParams;
    bool tween = true;
    int blendSrc = 1;    // GL_ONE
    int blendDst = 771;  // GL_ONE_MINUS_SRC_ALPHA
    std::string event;
};

struct Track {
    std::string bone;
    double delay = 0;
    std::vector<KeyFrame> frames;
};

struct Movement {
    std::string name;
    int duration = 0;
    int durationTo = 0;
    int durationTween = 0;
    bool loop = true;
    int easing = 0;
    double scale = 1;
    std::vector<Track> tracks;
};

struct SheetFrame {
    std::string name;  // the sprite frame's name, e.g. "arm.png"
    int width = 0, height = 0;
    std::array<int, 4> rgba = {255, 255, 255, 255};
    std::string shape = "rect";  // "rect" or "ellipse", when no image is given
    std::string image;           // a PNG file, relative to the description
    double pivotX = 0.5, pivotY = 0.5;
    std::vector<std::vector<std::array<double, 2>>> contours;
};

struct Description {
    std::string name;
    double version = 2.0;
    double contentScale = 1.0;
    std::string sheet;  // base name of the sheet's files; empty: no sheet
    std::vector<SheetFrame> frames;
    std::vector<Bone> bones;
    std::vector<Movement> movements;
    std::string folder;  // where the description lives, for image paths

    const Bone* findBone(const std::string& boneName) const;
};

// Parses a description; false with a message naming the faulty field.
bool parseDescription(const std::string& text, Description& out, std::string& error);
bool loadDescription(const std::string& path, Description& out, std::string& error);

// Numbers as the armature files store them: at most 7 digits after the point.
double round7(double value);
std::string numberText(double value);

}  // namespace armature_gen
