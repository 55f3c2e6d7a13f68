#pragma once
// Packs the description's skin pictures into one sprite sheet and writes it
// as "<sheet>.plist" (format 2, no trimming or rotation), "<sheet>.png"
// (straight alpha) and "<sheet>.pvr.gez" (an RGBA8888 PVR image with
// premultiplied alpha in the engine's compressed texture container, plain or
// enciphered).
#include <string>
#include <vector>

#include "armature_gen/ArmatureDescription.h"
#include "gez/GEZWriter.h"

namespace armature_gen {

struct PlacedFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

struct Sheet {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // straight alpha, top row first
    std::vector<PlacedFrame> frames;
};

// Draws or loads every frame and packs them; frames that come from PNG files
// take the file's size.
bool buildSheet(Description& description, Sheet& sheet, std::string& error);

std::string sheetPlist(const Sheet& sheet, const std::string& textureFileName);
std::vector<unsigned char> pvrImage(const Sheet& sheet);
bool pngImage(const Sheet& sheet, std::vector<unsigned char>& out);

// Writes the three files into folder (ending in "/"); a null key gives a
// plain container.
bool writeSheet(const Sheet& sheet, const std::string& sheetName, const std::string& folder, const ge::GEZKey* key,
                std::string& error);

// Writes beside the target and renames, so a failure leaves no partial file.
bool writeFile(const std::string& path, const void* bytes, size_t size);

}  // namespace armature_gen
