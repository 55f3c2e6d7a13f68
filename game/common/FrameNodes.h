#pragma once
// Nodes of the screens and panels made from sprite frames of the preloaded
// sheets (armatures: SceneNodes.h). A frame that the cache does not have is
// logged by name and gives null, so the caller leaves that decoration out.
#include <string>

namespace ge {
class Sprite;
namespace ui {
class Button;
class Scale9Sprite;
}  // namespace ui
}  // namespace ge

// A sprite of the frame, or null.
ge::Sprite* frameSprite(const std::string& frame);
// A nine-slice sprite of the frame, or null.
ge::ui::Scale9Sprite* frameScale9(const std::string& frame);
// A button of the normal and pressed frames (no disabled image); null when
// either frame is missing.
ge::ui::Button* frameButton(const std::string& normal, const std::string& pressed);
// Whether the cache has the frame; logs the name when not.
bool hasFrame(const std::string& frame);
