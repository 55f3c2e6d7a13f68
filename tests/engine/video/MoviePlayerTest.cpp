// The platform's movie player on the engine's clock: which picture is shown
// at which clock time while playing, pausing and seeking, and what is
// counted as dropped. No GL: the pictures are read from the player.
#include <gtest/gtest.h>

#include "VideoTestSupport.h"
#include "platform/linux/movie/MovieDecoder.h"
#include "platform/linux/movie/MoviePlayer.h"
#include "support/RenderTestSupport.h"

namespace ge::test {
namespace {

class MoviePlayerTest : public VideoFrameTest {
protected:
    void SetUp() override {
        VideoFrameTest::SetUp();
        movie = MoviePlayer::create(colourVideo(), MovieSourceType::FILE);
        movie->retain();
    }
    void TearDown() override {
        movie->release();
        VideoFrameTest::TearDown();
    }

    // Main-loop passes of one display frame until `us` microseconds of the
    // clock went by since `from`.
    void runUntil(long from, long us) {
        while (micros() - from + kFrameUs <= us) frame();
        if (micros() - from < us) pass(us - (micros() - from));
    }
    long micros() const { return clock.now.seconds * 1000000 + clock.now.microseconds; }

    RGBA shown() const {
        const MoviePicture* picture = movie->currentPicture();
        if (!picture || picture->rgba.size() < 4) return RGBA{0, 0, 0, 0};
        return RGBA{picture->rgba[0], picture->rgba[1], picture->rgba[2], picture->rgba[3]};
    }
    int64_t shownTime() const { return movie->currentPicture() ? movie->currentPicture()->time : -1; }

    MoviePlayer* movie = nullptr;
};

// 30 pictures a second: the one shown at t is number floor(30 t), whose time
// is that number of thirtieths, to the nearest microsecond.
int64_t pictureTime(long us) { return ((us * 30 / 1000000) * 1000000 + 15) / 30; }

TEST_F(MoviePlayerTest, ThePictureShownIsTheOneDueAtTheClocksTime) {
    movie->play();
    const long start = micros();
    const struct {
        long at;  // microseconds after play
        RGBA colour;
    } rows[] = {{16667, kPictureRed}, {100000, kPictureRed}, {320000, kPictureRed}, {340000, kPictureGreen}, {500000, kPictureGreen},
                {665000, kPictureGreen}, {670000, kPictureBlue}, {990000, kPictureBlue}};
    for (const auto& row : rows) {
        runUntil(start, row.at);
        SCOPED_TRACE(row.at);
        EXPECT_TRUE(near(shown(), row.colour, kColourTolerance)) << int(shown()[0]) << "," << int(shown()[1]);
        EXPECT_EQ(shownTime(), pictureTime(row.at));
    }
}

TEST_F(MoviePlayerTest, PausingHoldsThePictureAndTheTime) {
    movie->play();
    const long start = micros();
    runUntil(start, 200000);
    movie->pause();
    const int64_t held = shownTime();
    const double time = movie->currentPlaybackTime();
    EXPECT_NEAR(time, 0.2, 1e-6);
    runUntil(start, 900000);
    EXPECT_EQ(shownTime(), held);
    EXPECT_EQ(movie->currentPlaybackTime(), time);

    // Playing again goes on from there: 0.2 s later it is 0.4 s in.
    movie->play();
    const long resumed = micros();
    runUntil(resumed, 200000);
    EXPECT_EQ(shownTime(), pictureTime(400000));
    EXPECT_TRUE(near(shown(), kPictureGreen, kColourTolerance));
}

TEST_F(MoviePlayerTest, SeekingShowsThePictureOfTheNewTime) {
    movie->play();
    const long start = micros();
    runUntil(start, 100000);
    movie->setCurrentPlaybackTime(0.8);
    frame();
    EXPECT_EQ(shownTime(), pictureTime(800000 + kFrameUs));
    EXPECT_TRUE(near(shown(), kPictureBlue, kColourTolerance));

    movie->setCurrentPlaybackTime(0);
    frame();
    EXPECT_EQ(shownTime(), 0);
    EXPECT_TRUE(near(shown(), kPictureRed, kColourTolerance));

    // While stopped the first picture is shown again, and the clock stands.
    movie->stop();
    runUntil(micros(), 300000);
    EXPECT_EQ(shownTime(), 0);
    EXPECT_EQ(movie->currentPlaybackTime(), 0.0);
}

TEST_F(MoviePlayerTest, PicturesPassedOverCountAsDropped) {
    movie->play();
    frame();
    EXPECT_EQ(movie->picturesShown(), 1);
    EXPECT_EQ(movie->picturesDropped(), 0);
    // Half a second in one step: picture 15 is due, 1 to 14 never showed.
    pass(500000);
    EXPECT_EQ(shownTime(), pictureTime(500000 + kFrameUs));
    EXPECT_EQ(movie->picturesShown(), 2);
    EXPECT_EQ(movie->picturesDropped(), 14);
}

}  // namespace
}  // namespace ge::test
