#pragma once
// Pieces shared by the game's screens: decorations made from resources (a
// missing picture or armature is logged by name and gives null, so the screen
// goes on without it), the aspect ratio that picks a screen's layout, and the
// drifting lights of the beach screens.
#include <string>

namespace ge {
class Node;
class Ref;
class Sprite;
class Vec2;
}  // namespace ge
namespace armature {
class Armature;
}  // namespace armature

// A sprite of the whole picture file, or null.
ge::Sprite* fileSprite(const std::string& file);
// The armature of the registry by name, or null. When `play` is set it plays
// its first movement with the movement's own transition and loop settings.
armature::Armature* sceneArmature(const std::string& name, bool play);

// The tag of a widget that called back; -1 for anything else.
int senderTag(ge::Ref* sender);

// The visible height over the visible width, as the layouts compare it.
float visibleAspectRatio();
// The middle of the design resolution (the origin without a GL view).
ge::Vec2 designCentre();

// Six beams of "shine_<i>.png" drifting between two points each and pulsing
// (6 s each way), in an additive batch of "lights.pvr.gez" added to the
// parent at z. Null (logged) without the sheet.
ge::Node* addLights(ge::Node* parent, int z);
