// The game's sound as a stream of a real sound server (a private PulseAudio
// daemon): it says who plays it, follows the desktop's default output, comes
// back after the server restarts, and ends with the application, before the
// main run loop goes.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/soundserver/SoundServerTest.h"
#include "platform/linux/app/PlatformApplication.h"

namespace ge::test {
namespace {

using SoundServerOutputTest = SoundServerTest;

// The identity comes with the game's own connection (none of it is in the
// environment), the role with the stream, from the session's category.
TEST_F(SoundServerOutputTest, TheStreamCarriesTheGamesNameIconAndRole) {
    GSAudioManager* manager = playingManager();
    ServerStream stream;
    ASSERT_TRUE(ownStream([](const ServerStream&) { return true; }, &stream));
    EXPECT_EQ(stream.properties["application.name"], testAudioIdentity().name);
    EXPECT_EQ(stream.properties["application.id"], testAudioIdentity().id);
    EXPECT_EQ(stream.properties["application.icon_name"], testAudioIdentity().iconName);
    EXPECT_EQ(stream.properties["media.role"], "music");
    EXPECT_EQ(std::getenv("PULSE_PROP_application.name"), nullptr);

    auto role = [](const char* role) {
        return [role](const ServerStream& s) {
            auto it = s.properties.find("media.role");
            return it != s.properties.end() && it->second == role;
        };
    };
    manager->setMode(kAMM_PlayAndRecord);
    EXPECT_TRUE(ownStream(role("phone")));
    manager->setMode(kAMM_FxPlusMusicIfNoOtherAudio);
    EXPECT_TRUE(ownStream(role("music")));
}

// Headphones plugged in: the new output becomes the default, and the game's
// sound moves there with it (how soon is measured by BM_DefaultOutputMove;
// the test waits as long as a loaded machine may take).
TEST_F(SoundServerOutputTest, TheSoundFollowsTheDefaultOutput) {
    GSAudioManager* manager = playingManager();
    manager->soundEngine()->playSound(1, 0, 1, 0, 1, true);
    const int headphones = server.loadModule("module-null-sink sink_name=headphones");
    ASSERT_GE(headphones, 0);
    ASSERT_EQ(server.pactl("set-default-sink headphones"), 0);

    EXPECT_TRUE(ownStream([](const ServerStream& s) { return s.sink == "headphones"; }));
    EXPECT_TRUE(sinkPlaysTheTone("headphones"));
    EXPECT_FALSE(session->systemInterrupted());

    server.pactl("set-default-sink game_out");
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return s.sink == "game_out"; }));
    server.pactl("unload-module " + std::to_string(headphones));
}

// Silence (music paused, no effect sounding), and the window minimised,
// cork the stream: the output may sleep.
TEST_F(SoundServerOutputTest, SilenceAndTheBackgroundCorkTheStream) {
    GSAudioManager* manager = playingManager();
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return !s.corked; }));
    manager->pauseBackgroundMusic();
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return s.corked; }));
    // An effect wakes it; once no effect sounds, it sleeps again.
    const ALuint effect = manager->soundEngine()->playSound(1, 0, 1, 0, 1, true);
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return !s.corked; }));
    manager->soundEngine()->stopSound(effect);
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return s.corked; }));

    manager->resumeBackgroundMusic();
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return !s.corked; }));
    AudioDevice::setApplicationInBackground(true);
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return s.corked; }));
    AudioDevice::setApplicationInBackground(false);
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return !s.corked; }));
    EXPECT_TRUE(sinkPlaysTheTone("game_out"));
}

TEST_F(SoundServerOutputTest, TheGameIsHeardAgainAfterTheServerRestarts) {
    GSAudioManager* manager = playingManager();
    manager->soundEngine()->playSound(1, 0, 1, 0, 1, true);
    ASSERT_TRUE(sinkPlaysTheTone("game_out"));

    ASSERT_TRUE(server.restart()) << server.failure();
    ASSERT_TRUE(ownStream([](const ServerStream&) { return true; }));
    ASSERT_TRUE(turnUntil([&] { return !session->systemInterrupted() && session->currentRoute() == "game_out"; }));
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(sinkPlaysTheTone("game_out"));
}

// The descriptors of this process that are `kind` (an eventfd or an inotify
// watch, as /proc names them).
int openDescriptorsOf(const std::string& kind) {
    DIR* folder = ::opendir("/proc/self/fd");
    int count = 0;
    while (dirent* entry = folder ? ::readdir(folder) : nullptr) {
        char target[256];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)) == kind) ++count;
    }
    if (folder) ::closedir(folder);
    return count;
}

// At its end the application ends the session and the outputs before the
// main run loop: the game leaves the server (both of its connections), and
// news from the server finds no loop to post to. A second application in the
// same process has the server again, and its end gives back what the first
// one's did (the connections' socket watches and the descriptors that wake
// their threads). In a process of its own, which makes its applications.
TEST_F(SoundServerOutputTest, TheSoundEndsBeforeTheRunLoopAndComesBackWithTheNextApplication) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [this] {
        // The child's own daemon goes with it: it would hold the test's pipe open.
        auto fail = [this](const char* what) {
            std::fprintf(stderr, "%s\n", what);
            server.stop();
            ::_exit(1);
        };
        {
            PlatformApplication application("sound test");
            playingManager()->soundEngine()->playSound(1, 0, 1, 0, 1, true);
            if (server.streamsOf(::getpid()).empty()) fail("the game's stream is missing");
        }
        if (!server.streamsOf(::getpid()).empty()) fail("the game's stream outlived the application");
        std::string clients;
        server.pactl("list clients", &clients);
        if (clients.find("application.process.id = \"" + std::to_string(::getpid()) + "\"") != std::string::npos)
            fail("the game is still a client of the server");
        const int watches = openDescriptorsOf("anon_inode:inotify");
        const int wakers = openDescriptorsOf("anon_inode:[eventfd]");
        // Another program plays: news for a session still following the
        // server, which would make a run loop to post it to.
        std::unique_ptr<ChildProcess> other = server.play("music");
        for (int tries = 0; tries < 600 && server.streamsOf(other->pid()).empty(); ++tries) ::usleep(50000);
        if (server.streamsOf(other->pid()).empty()) fail("the other program's stream never came");
        if (RunLoop::mainExists()) fail("news was posted to a run loop that is gone");
        other.reset();
        GSAudioManager::end();
        {
            PlatformApplication second("sound test");
            playingManager()->soundEngine()->playSound(1, 0, 1, 0, 1, true);
            session = AudioSession::getInstance();
            if (!ownStream([](const ServerStream&) { return true; }))
                fail("the second application's sound is not on the server");
            if (!turnUntil([&] { return session->currentRoute() == "game_out"; }))
                fail("the second application's session does not follow the server");
            if (!sinkPlaysTheTone("game_out")) fail("the second application is not heard");
            GSAudioManager::end();
        }
        if (openDescriptorsOf("anon_inode:inotify") != watches || openDescriptorsOf("anon_inode:[eventfd]") != wakers)
            fail("the second application kept descriptors of its sound");
        server.stop();
        std::fprintf(stderr, "ended in order\n");
        ::_exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "ended in order");
}

}  // namespace
}  // namespace ge::test
