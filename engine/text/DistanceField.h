#pragma once
// The anti-aliased Euclidean distance transform of Gustavson and Strand
// (2011): for every pixel of a coverage image (values 0..1), the distance in
// pixels to the nearest edge, with sub-pixel accuracy along anti-aliased
// edges. Used to turn glyphs into distance fields.
#include <vector>

namespace ge::distance_field {

// Gradient of the image at the edge pixels (values strictly between 0 and
// 1, not on the border), normalised; other entries are left as they are.
void computeGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx,
                     std::vector<double>& gy);

// The distance of every pixel to the nearest edge of the image: 0 inside
// (value 1), large outside. dist must hold w * h entries.
void transform(const std::vector<double>& img, const std::vector<double>& gx, const std::vector<double>& gy,
               int w, int h, std::vector<double>& dist);

}  // namespace ge::distance_field
