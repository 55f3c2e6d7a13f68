#pragma once
// PNG encoding for the tools that draw test data and built-in images: RGBA
// rows, 8 bits a channel, no time stamp, so that the same pixels give the
// same bytes on every run.
#include <string>
#include <vector>

namespace ge::tools {

// The PNG of width x height RGBA pixels (top row first); empty on failure.
std::vector<unsigned char> encodePNG(const std::vector<unsigned char>& rgba, int width, int height);

// Writes bytes to a file; false when it cannot.
bool writeFile(const std::string& path, const std::string& bytes);
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace ge::tools
