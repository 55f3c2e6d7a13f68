// The video player's events: their order under play, pause, resume, stop
// and the end of the video, one completion per playback, sources that cannot
// be played, a video served over HTTP, and cloning. The director runs on a
// manual clock without a surface: the movie is shown nowhere, but it plays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "VideoTestSupport.h"
#include "engine/platform/TempFolder.h"
#include "support/TestHttpServer.h"
#include "video/VideoPlayer.h"

namespace ge::test {
namespace {

using experimental::ui::VideoPlayer;

// The video lasts 1 s, its sound a little longer: ample.
constexpr int kFramesToEnd = 90;

class VideoEventsTest : public VideoFrameTest {
protected:
    // Frames until `done` answers true; the number run, or -1 when `limit`
    // frames were not enough.
    int frameUntil(const std::function<bool()>& done, int limit = kFramesToEnd) {
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (done()) return n;
        }
        return -1;
    }
    int frameUntilCompleted() {
        const size_t before = count('C');
        return frameUntil([&] { return count('C') > before; });
    }
    size_t count(char letter) const {
        const std::string& s = log.letters();
        return static_cast<size_t>(std::count(s.begin(), s.end(), letter));
    }

    VideoPlayer* addPlayer() {
        VideoPlayer* player = VideoPlayer::create();
        scene->addChild(player);
        log.listenTo(player);
        return player;
    }

    EventLog log;
};

TEST_F(VideoEventsTest, EventsFollowTheCallsAndTheEndOfTheVideo) {
    VideoPlayer* player = addPlayer();
    // Without a source nothing happens.
    player->play();
    player->pause();
    player->stop();
    frame();
    EXPECT_EQ(log.letters(), "");

    player->setFileName(colourVideo());
    EXPECT_EQ(player->getURL(), colourVideo());
    frame();
    EXPECT_EQ(log.letters(), "");  // it plays only when asked
    player->play();
    EXPECT_FALSE(player->isPlaying());  // the event comes with the next frame
    frame();
    EXPECT_EQ(log.letters(), "P");
    EXPECT_TRUE(player->isPlaying());
    player->pause();
    frame();
    EXPECT_EQ(log.letters(), "Pp");
    EXPECT_FALSE(player->isPlaying());
    player->resume();
    player->resume();  // already playing: nothing
    frame();
    EXPECT_EQ(log.letters(), "PpP");
    player->stop();
    frame();
    EXPECT_EQ(log.letters(), "PpPS");

    // After a stop it plays from the start: a whole second to the end.
    player->play();
    const int frames = frameUntilCompleted();
    EXPECT_EQ(log.letters(), "PpPSPC");
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 64);
    EXPECT_FALSE(player->isPlaying());

    // One completion per playback: nothing more comes by itself, from a
    // resume or from a stop.
    frame(30);
    player->resume();
    player->stop();
    frame(5);
    EXPECT_EQ(log.letters(), "PpPSPC");
    // Another playback completes again.
    player->play();
    EXPECT_GT(frameUntilCompleted(), 0);
    EXPECT_EQ(log.letters(), "PpPSPCPC");
}

// The game's intro removes its player on completion and resumes it when the
// game returns to the foreground; a player kept alive meanwhile hears nothing
// more, neither from its removal nor from the resume.
TEST_F(VideoEventsTest, APlayerRemovedOnCompletionHearsNothingMore) {
    VideoPlayer* player = addPlayer();
    player->retain();
    std::string heard;
    player->addEventListener([&](Ref* sender, VideoPlayer::EventType type) {
        heard += "PpSC"[static_cast<int>(type)];
        if (type == VideoPlayer::EventType::COMPLETED) static_cast<VideoPlayer*>(sender)->removeFromParent();
    });
    player->setFileName(colourVideo());
    player->play();
    EXPECT_GT(frameUntil([&] { return player->getParent() == nullptr; }), 0);
    frame(5);
    player->resume();
    frame(5);
    scene->addChild(player);
    frame(5);
    EXPECT_EQ(heard, "PC");
    player->release();
}

TEST_F(VideoEventsTest, AStopBeforeTheEndCompletesNothing) {
    VideoPlayer* player = addPlayer();
    player->setFileName(colourVideo());
    player->play();
    frame(50);
    player->stop();
    frame(kFramesToEnd);
    EXPECT_EQ(log.letters(), "PS");
}

TEST_F(VideoEventsTest, SourcesThatCannotBePlayedCompleteOnce) {
    TempFolder folder;
    const std::string video = fileBytes(colourVideo());
    ASSERT_GT(video.size(), 4000u);
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    RefusingPort refusing;

    const struct {
        const char* name;
        std::function<void(VideoPlayer*)> setSource;
        const char* events;
    } rows[] = {
        {"missing file", [&](VideoPlayer* p) { p->setFileName(folder / "missing.mp4"); }, "C"},
        {"empty file", [&](VideoPlayer* p) { p->setFileName(folder.write("empty.mp4", "")); }, "C"},
        {"not a video", [&](VideoPlayer* p) { p->setFileName(folder.write("noise.mp4", noise)); }, "C"},
        {"cut inside its index", [&](VideoPlayer* p) { p->setFileName(folder.write("head.mp4", video.substr(0, 600))); },
         "C"},
        // The index comes first: the first half plays, then it ends.
        {"cut in half", [&](VideoPlayer* p) { p->setFileName(folder.write("half.mp4", video.substr(0, video.size() / 2))); },
         "PC"},
        {"file URL", [&](VideoPlayer* p) { p->setURL("file://" + colourVideo()); }, "C"},
        {"ftp URL", [&](VideoPlayer* p) { p->setURL("ftp://127.0.0.1/colours.mp4"); }, "C"},
        {"refused connection",
         [&](VideoPlayer* p) { p->setURL("http://127.0.0.1:" + std::to_string(refusing.port()) + "/colours.mp4"); },
         "C"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        VideoPlayer* player = addPlayer();
        row.setSource(player);
        player->play();
        EXPECT_GT(frameUntilCompleted(), 0);
        frame(10);
        player->resume();
        frame(5);
        EXPECT_EQ(log.letters(), row.events);
        player->removeFromParent();
    }
}

TEST_F(VideoEventsTest, AVideoServedOverHttpPlays) {
    TestHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/colours.mp4", ScriptedReply(200, fileBytes(colourVideo()), {"Content-Type: video/mp4"}));
    VideoPlayer* player = addPlayer();
    player->setURL(server.url("/colours.mp4"));
    player->play();
    EXPECT_GE(frameUntilCompleted(), 60);
    EXPECT_EQ(log.letters(), "PC");
}

// The shared movie reports to the player that set its source, and to
// nothing once that player is gone.
TEST_F(VideoEventsTest, AClonePlaysTheModelsMovieAndReportsToTheModel) {
    VideoPlayer* model = addPlayer();
    model->setFileName(colourVideo());
    model->setKeepAspectRatioEnabled(true);
    std::vector<Ref*> senders;
    model->addEventListener([&](Ref* sender, VideoPlayer::EventType) { senders.push_back(sender); });

    auto* copy = static_cast<VideoPlayer*>(model->clone());
    ASSERT_NE(copy, nullptr);
    copy->retain();
    EXPECT_EQ(copy->getFileName(), colourVideo());
    EXPECT_TRUE(copy->isKeepAspectRatioEnabled());
    copy->play();
    frame();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], model);
    EXPECT_TRUE(model->isPlaying());

    model->removeFromParent();  // the model goes; the clone keeps the movie
    PoolManager::getInstance()->getCurrentPool()->clear();
    copy->pause();
    copy->play();
    frame(kFramesToEnd);
    EXPECT_EQ(senders.size(), 1u);
    copy->release();
    frame();
}

}  // namespace
}  // namespace ge::test
