#pragma once
// Screens checked against committed reference pictures.
//
// A test draws a screen headless on the offscreen surface, reads the frame
// back and compares it with tests/data/screens/<name>.png:
//
//     EXPECT_TRUE(game_test::matchesReference("transition_outgoing_0.2s", readAll(), width, height));
//
// Two pictures match when they have the same size and at most
// `maxDifferentFraction` of the pixels differ by more than `channelTolerance`
// in any colour channel (the software rasteriser rounds a little differently from
// version to version). A mismatch names the screen, says how many pixels
// differ and where the worst one is, and writes the frame and a difference
// picture (differing pixels in red over a faded copy of the reference) to
// <build>/test-home/screens/ for a look.
//
// When a screen changes on purpose, regenerate its references instead of
// comparing: run the test with GE_UPDATE_SCREENSHOTS=1 in the environment,
// or use the tool
//
//     scripts/update-screenshots [build dir] [gtest filter]
//
// which runs the game's test programs that way. Each reference that is
// (re)written is reported on the test's output; commit the new pictures.
// A reference that does not exist yet is a failure, never a silent pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace game_test {

struct ScreenshotTolerance {
    int channelTolerance = 8;
    double maxDifferentFraction = 0.002;
};

// rgba: width x height pixels as GL reads them (bottom row first).
::testing::AssertionResult matchesReference(const std::string& name, const std::vector<uint8_t>& rgba, int width,
                                            int height, const ScreenshotTolerance& tolerance = {});

// Golden frames: a frame judged against its reference (regenerated the same
// way) by what the eye sees of it, as the resource tool judges a texture's
// form (tools/art/TextureFormat.h): the peak signal-to-noise ratio of the
// colours, and the reference's flat areas (the 8 x 8 blocks whose standard
// deviation is below 1 level in each colour) staying flat: the mean standard
// deviation of the frame over them and the share of them it leaves uneven
// (more than 1 level). The defaults are the bounds a GPU's pictures keep.
struct PictureThreshold {
    double minPsnr = 45;
    double maxFlatNoise = 1;
    double maxUnevenShare = 0.01;
};

::testing::AssertionResult matchesGolden(const std::string& name, const std::vector<uint8_t>& rgba, int width,
                                         int height, const PictureThreshold& threshold = {});

// Where the references live, and whether this run rewrites them.
std::string referenceFolder();
bool updatingReferences();

}  // namespace game_test
