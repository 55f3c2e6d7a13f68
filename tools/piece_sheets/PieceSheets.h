#pragma once
// Stand-in sprite sheets for the board and its pieces, with every frame name
// the game uses ("grids.plist" with "grids.pvr.gez"; "p_<level>_ani.plist"
// with "p_<level>_ani.pvr.gez" for the levels 1 to 11), small and quick to
// load, so that tests play whole games without the game's large pictures. Each
// frame is a plain tile in a colour of its own, framed by a darker border;
// the textures are uncompressed premultiplied RGBA in a PVR (version 2)
// image inside the engine's compressed container. The bytes are the same on
// every run.
#include <string>
#include <vector>

namespace piece_sheets {

// The property lists written, in loading order.
std::vector<std::string> sheetNames();

// Writes every sheet into `folder` (made when missing). False when a file
// cannot be written.
bool writeAll(const std::string& folder);

}  // namespace piece_sheets
