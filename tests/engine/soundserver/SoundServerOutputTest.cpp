// The game's sound as a stream of a real sound server (a private PulseAudio
// daemon): it says who plays it, follows the desktop's default output, comes
// back after the server restarts, and ends with the application, before the
// main run loop goes.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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

// What the process holds: its descriptors by kind (pipe, socket, eventfd,
// inotify, timerfd, file, ...: what /proc/self/fd links to, without the
// object's number or path) and its threads by name, each with its count.
struct Holdings {
    std::map<std::string, int> descriptors;
    std::map<std::string, int> threads;

    bool operator==(const Holdings& o) const { return descriptors == o.descriptors && threads == o.threads; }
    std::string text() const {
        std::string said = "descriptors:";
        for (const auto& d : descriptors) said += " " + d.first + " " + std::to_string(d.second);
        said += "; threads:";
        for (const auto& t : threads) said += " " + t.first + " " + std::to_string(t.second);
        return said;
    }
};

std::string descriptorKind(const std::string& target) {
    if (target.rfind("anon_inode:", 0) == 0) {
        std::string kind = target.substr(11);
        if (!kind.empty() && kind.front() == '[') kind = kind.substr(1, kind.size() - 2);
        return kind;
    }
    const size_t colon = target.find(':');
    if (target.front() != '/' && colon != std::string::npos) return target.substr(0, colon);  // pipe:[n], socket:[n]
    return target.rfind("/memfd:", 0) == 0 ? "memfd" : "file";
}

// Each entry's name in `folder`, but for `.`, `..` and the folder's own
// descriptor.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    DIR* entries = ::opendir(folder.c_str());
    const std::string own = entries ? std::to_string(::dirfd(entries)) : "";
    while (dirent* entry = entries ? ::readdir(entries) : nullptr) {
        if (entry->d_name[0] != '.' && entry->d_name != own) names.push_back(entry->d_name);
    }
    if (entries) ::closedir(entries);
    return names;
}

Holdings holdings() {
    Holdings held;
    for (const std::string& fd : entriesOf("/proc/self/fd")) {
        char target[512];
        const ssize_t length = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
        if (length > 0) ++held.descriptors[descriptorKind(std::string(target, static_cast<size_t>(length)))];
    }
    for (const std::string& task : entriesOf("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream("/proc/self/task/" + task + "/comm"), name);
        ++held.threads[name];
    }
    return held;
}

// At its end the application ends the session and the outputs before the
// main run loop: the game leaves the server (both of its connections), and
// news from the server finds no loop to post to. The next application in the
// same process has the server again; after each of three, the process holds
// the descriptors and threads it held before the first (the connections'
// loops, their pipes, sockets and socket watches, the descriptors that wake
// their threads are all given back). In a process of its own, which makes its
// applications.
TEST_F(SoundServerOutputTest, TheSoundEndsBeforeTheRunLoopAndComesBackWithTheNextApplication) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [this] {
        // The child's own daemon goes with it: it would hold the test's pipe open.
        auto fail = [this](const std::string& what) {
            std::fprintf(stderr, "%s\n", what.c_str());
            server.stop();
            ::_exit(1);
        };
        // What the process holds with no sound started (the fixture's
        // session ended as an application's end ends it).
        AudioSession::shutdown();
        const Holdings before = holdings();
        for (int cycle = 1; cycle <= 3; ++cycle) {
            {
                PlatformApplication application("sound test");
                playingManager()->soundEngine()->playSound(1, 0, 1, 0, 1, true);
                session = AudioSession::getInstance();
                if (!ownStream([](const ServerStream&) { return true; }))
                    fail("the application's sound is not on the server");
                if (!turnUntil([&] { return session->currentRoute() == "game_out"; }))
                    fail("the application's session does not follow the server");
                if (cycle > 1 && !sinkPlaysTheTone("game_out")) fail("the next application is not heard");
            }
            if (!server.streamsOf(::getpid()).empty()) fail("the game's stream outlived the application");
            std::string clients;
            server.pactl("list clients", &clients);
            if (clients.find("application.process.id = \"" + std::to_string(::getpid()) + "\"") != std::string::npos)
                fail("the game is still a client of the server");
            if (cycle == 1) {
                // Another program plays: news for a session still following
                // the server, which would make a run loop to post it to.
                std::unique_ptr<ChildProcess> other = server.play("music");
                for (int tries = 0; tries < 600 && server.streamsOf(other->pid()).empty(); ++tries) ::usleep(50000);
                if (server.streamsOf(other->pid()).empty()) fail("the other program's stream never came");
                if (RunLoop::mainExists()) fail("news was posted to a run loop that is gone");
            }
            GSAudioManager::end();
            const Holdings after = holdings();
            std::fprintf(stderr, "before the first application: %s\nafter application %d: %s\n",
                         before.text().c_str(), cycle, after.text().c_str());
            if (!(after == before)) fail("the application kept descriptors or threads of its sound");
        }
        server.stop();
        std::fprintf(stderr, "ended in order\n");
        ::_exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "ended in order");
}

}  // namespace
}  // namespace ge::test
