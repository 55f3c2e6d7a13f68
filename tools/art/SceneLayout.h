#pragma once
// Where the sky, the sea and the sand of each full-screen picture lie, in
// design points with y upward (1022 x 1363). The backgrounds draw them and
// the wave animations put their foam on the same lines.
namespace art {

constexpr int kDesignW = 1022;
constexpr int kDesignH = 1363;

struct SeaLayout {
    double horizon;     // sky above this height; 0 when no sky shows
    double shoreLeft;   // the wet edge of the sand at x = 0 ...
    double shoreRight;  // ... and at x = kDesignW; the sea lies above it
    bool seaBelow;      // true: the sea lies below the shore, the sand above
};

// The game and tutorial beach: sand, with the sea along the bottom edge.
constexpr SeaLayout kGameSea{0, 62, 178, true};
// Menu, credits, arena and loading: sky at the top, sea, sand at the bottom.
constexpr SeaLayout kMenuSea{1010, 250, 300, false};
constexpr SeaLayout kCreditSea{1240, 150, 170, false};
constexpr SeaLayout kArenaSea{1190, 400, 450, false};
constexpr SeaLayout kLoadSea{930, 500, 560, false};

// The shore's height at x, with a gentle wave.
double shoreAt(const SeaLayout& sea, double x);

}  // namespace art
