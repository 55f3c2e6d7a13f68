#pragma once
// Makes the display nodes of a bone's display list by type (a skin from the
// sprite-frame cache, a nested armature, a particle system) and refreshes the
// current one every frame from the bone's transform.
#include <string>

namespace ge {
class Node;
}

namespace armature {

class Bone;
class DecorativeDisplay;
class Skin;

class DisplayFactory {
public:
    static void createDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void updateDisplay(Bone* bone, float dt, bool dirty);

    static void createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // The anchor from the texture record and, with contours, a collider.
    static void initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                  Skin* skin);
    static void createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void updateParticleDisplay(Bone* bone, ge::Node* display, float dt);
};

}  // namespace armature
