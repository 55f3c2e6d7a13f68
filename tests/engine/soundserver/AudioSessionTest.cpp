// The audio session over a real sound server (a private PulseAudio daemon),
// with the game's sound going out as a stream of that server: only other
// programs' audio that a person would hear holds the music back, the route is
// the default output, and the server holding the game's stream back, or its
// output vanishing, interrupts the game's sound until it is over; the game's
// own corking and reopening interrupt nothing.
#include <signal.h>

#include <string>

#include "engine/soundserver/SoundServerTest.h"

namespace ge::test {
namespace {

using AudioSessionServerTest = SoundServerTest;

// The music plays again, the context is back and effects play.
void expectSoundBack(GSAudioManager* manager) {
    EXPECT_FALSE(manager->interrupted());
    EXPECT_TRUE(manager->audioSessionActive());
    EXPECT_EQ(AudioDevice::currentContext(), manager->soundEngine()->openALContext());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_LT(manager->soundEngine()->playSound(0, 0, 1, 0, 1, false), GS_MUTE);
}

void expectInterrupted(GSAudioManager* manager) {
    EXPECT_TRUE(manager->interrupted());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(AudioDevice::currentContext(), nullptr);
}

// The one stream of a client process, once the server shows it.
int streamIndexOf(const PrivateSoundServer& server, const ChildProcess& client) {
    for (int tries = 0; tries < 200; ++tries) {
        std::vector<ServerStream> streams = server.streamsOf(client.pid());
        if (!streams.empty()) return streams.front().index;
        ::usleep(50000);
    }
    return -1;
}

TEST_F(AudioSessionServerTest, AnotherProgramsAudioHoldsTheMusicBackAndTheGamesOwnDoesNot) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    EXPECT_EQ(manager->audioSessionCategory(), AudioSession::CATEGORY_SOLO_AMBIENT);
    EXPECT_TRUE(manager->willPlayBackgroundMusic());

    std::unique_ptr<ChildProcess> other = server.play("music");
    ASSERT_TRUE(turnUntil([&] { return session->isOtherAudioPlaying(); }));
    GSAudioManager::end();
    manager = GSAudioManager::sharedManager();
    EXPECT_EQ(manager->audioSessionCategory(), AudioSession::CATEGORY_AMBIENT);
    EXPECT_FALSE(manager->willPlayBackgroundMusic());
    manager->playBackgroundMusic(
        writeTone(folder / "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 1.0, 440.0), true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // The other program goes; the game's output, opened while it played,
    // plays on and is no other audio.
    other.reset();
    EXPECT_TRUE(turnUntil([&] { return !session->isOtherAudioPlaying(); }));
    EXPECT_FALSE(server.streamsOf(::getpid()).empty());
}

// Another program plays as the game starts: from the session's first reading
// on, the manager answers as the session does (ambient, no music), with no
// turn of the main loop for the session's news, and the music asked for
// before the reading waits for it instead of starting: not a note of it
// reaches the server.
TEST_F(AudioSessionServerTest, WithOtherAudioAtTheStartNoNoteOfTheMusicPlays) {
    GSAudioManager::end();
    AudioSession::shutdown();
    const std::string music =
        writeTone(folder / "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 5.0, kToneHz);
    std::unique_ptr<ChildProcess> other = server.play("music");
    ASSERT_GE(streamIndexOf(server, *other), 0);

    // A new application's session and manager, the music asked for at once;
    // the main loop never turns here.
    session = AudioSession::getInstance();
    GSAudioManager* manager = GSAudioManager::sharedManager();
    manager->playBackgroundMusic(music, true);
    for (int i = 0; i < 500 && !session->isOtherAudioPlaying(); ++i) ::usleep(10000);
    ASSERT_TRUE(session->isOtherAudioPlaying());
    EXPECT_EQ(manager->audioSessionCategory(), AudioSession::CATEGORY_AMBIENT);
    EXPECT_EQ(session->category(), AudioSession::CATEGORY_AMBIENT);
    EXPECT_FALSE(manager->willPlayBackgroundMusic());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The other program plays silence: the tone would be the game's music.
    EXPECT_LT(toneLevel(server.record("game_out", 1.0), 44100, kToneHz), 0.05);
}

// Streams nobody hears: each case first has another program's stream heard,
// then makes it one a person would not hear; the session stops counting it,
// and a manager made then plays the music.
TEST_F(AudioSessionServerTest, OnlyAudioAPersonWouldHearCountsAsOtherAudio) {
    const int fx = server.loadModule("module-null-sink sink_name=fx");
    const int quiet = server.loadModule("module-null-sink sink_name=quiet");
    ASSERT_GE(fx, 0);
    ASSERT_GE(quiet, 0);
    struct Case {
        const char* name;
        // Starts the heard stream; then makes it unheard.
        std::function<std::unique_ptr<ChildProcess>()> start;
        std::function<void(ChildProcess&)> silence;
    };
    int loopback = -1;
    const std::string music =
        writeTone(folder / "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 1.0, 440.0);
    const std::vector<Case> cases = {
        {"a loopback of an effects chain (its stream outlives the program playing into the chain)",
         [&] {
             loopback = server.loadModule("module-loopback source=fx.monitor sink=game_out");
             return std::make_unique<ChildProcess>("/usr/bin/pacat",
                                                   std::vector<std::string>{"--raw", "--device=fx", "/dev/zero"},
                                                   std::vector<std::string>{}, false);
         },
         [](ChildProcess& client) { client.kill(); }},
        {"a muted stream", [&] { return server.play("music"); },
         [&](ChildProcess& client) {
             server.pactl("set-sink-input-mute " + std::to_string(streamIndexOf(server, client)) + " 1");
         }},
        {"a stream at volume 0", [&] { return server.play("music"); },
         [&](ChildProcess& client) {
             server.pactl("set-sink-input-volume " + std::to_string(streamIndexOf(server, client)) + " 0");
         }},
        {"a corked stream",
         [] {
             return std::make_unique<ChildProcess>(GE_SOUND_CLIENT, std::vector<std::string>{"music"},
                                                   std::vector<std::string>{}, false);
         },
         [](ChildProcess& client) { ::kill(client.pid(), SIGUSR1); }},
        {"a stream on a suspended output",
         [] {
             return std::make_unique<ChildProcess>("/usr/bin/pacat",
                                                   std::vector<std::string>{"--raw", "--device=quiet", "/dev/zero"},
                                                   std::vector<std::string>{}, false);
         },
         [&](ChildProcess&) { server.pactl("suspend-sink quiet 1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ChildProcess> client = c.start();
        ASSERT_TRUE(turnUntil([&] { return session->isOtherAudioPlaying(); }));
        c.silence(*client);
        EXPECT_TRUE(turnUntil([&] { return !session->isOtherAudioPlaying(); }));
        GSAudioManager::end();
        GSAudioManager* manager = GSAudioManager::sharedManager();
        EXPECT_TRUE(manager->willPlayBackgroundMusic());
        manager->playBackgroundMusic(music, true);
        EXPECT_TRUE(manager->isBackgroundMusicPlaying());
        GSAudioManager::end();
        client.reset();
    }
    server.pactl("unload-module " + std::to_string(loopback));
    server.pactl("unload-module " + std::to_string(quiet));
    server.pactl("unload-module " + std::to_string(fx));
}

TEST_F(AudioSessionServerTest, TheRouteIsTheDefaultOutput) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    EXPECT_FALSE(manager->isDeviceMuted());
    // Once the server answered (nobody waits for it).
    EXPECT_TRUE(turnUntil([&] { return session->currentRoute() == "game_out"; })) << session->currentRoute();

    const int headset = server.loadModule("module-null-sink sink_name=headset");
    ASSERT_GE(headset, 0);
    ASSERT_EQ(server.pactl("set-default-sink headset"), 0);
    EXPECT_TRUE(turnUntil([&] { return session->currentRoute() == "headset"; })) << session->currentRoute();
    server.pactl("set-default-sink game_out");
    server.pactl("unload-module " + std::to_string(headset));
    EXPECT_TRUE(turnUntil([&] { return session->currentRoute() == "game_out"; })) << session->currentRoute();
}

// As a desktop does for a call: while a "phone" stream plays, the server's
// stock role policy mutes the streams of the game's role and asks them to cork.
TEST_F(AudioSessionServerTest, TheServerHoldingTheGamesStreamBackInterruptsUntilItLetsGo) {
    const int cork = server.loadModule("module-role-cork");
    ASSERT_GE(cork, 0);
    GSAudioManager* manager = playingManager();

    std::unique_ptr<ChildProcess> call = server.play("phone");
    ASSERT_TRUE(turnUntil([&] { return session->systemInterrupted(); }));
    expectInterrupted(manager);
    // The game corks its stream as the server asked.
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return s.corked && s.muted; }));

    call.reset();
    ASSERT_TRUE(turnUntil([&] { return !session->systemInterrupted(); }));
    expectSoundBack(manager);
    EXPECT_TRUE(ownStream([](const ServerStream& s) { return !s.corked && !s.muted; }));
    server.pactl("unload-module " + std::to_string(cork));
}

// The game corking its own stream (nothing plays, the window is minimised)
// or closing and reopening its output begins no interruption.
TEST_F(AudioSessionServerTest, TheGamesOwnCorksAndReopeningInterruptNothing) {
    struct Counter : AudioSessionDelegate {
        AudioSessionDelegate* next = nullptr;
        int begun = 0;
        void beginInterruption() override {
            ++begun;
            next->beginInterruption();
        }
        void endInterruption() override { next->endInterruption(); }
    } counter;
    auto watch = [&](GSAudioManager* manager) {
        counter.next = manager;
        session->setDelegate(&counter);
    };
    GSAudioManager* manager = playingManager();
    watch(manager);
    manager->stopBackgroundMusic();
    ASSERT_TRUE(ownStream([](const ServerStream& s) { return s.corked; }));
    manager->soundEngine()->playSound(1, 0, 1, 0, 1, true);
    ASSERT_TRUE(ownStream([](const ServerStream& s) { return !s.corked; }));
    AudioDevice::setApplicationInBackground(true);
    ASSERT_TRUE(ownStream([](const ServerStream& s) { return s.corked; }));
    AudioDevice::setApplicationInBackground(false);
    GSAudioManager::end();
    watch(playingManager());

    // What the server said before another program's stream was heard has
    // been heard too.
    std::unique_ptr<ChildProcess> other = server.play("music");
    ASSERT_TRUE(turnUntil([&] { return session->isOtherAudioPlaying(); }));
    EXPECT_EQ(counter.begun, 0);
    EXPECT_FALSE(session->systemInterrupted());
    session->setDelegate(GSAudioManager::sharedManager());
}

TEST_F(AudioSessionServerTest, TheOutputVanishingInterruptsUntilItIsBack) {
    GSAudioManager* manager = playingManager();

    ASSERT_EQ(server.pactl("unload-module module-null-sink"), 0);
    ASSERT_TRUE(turnUntil([&] { return session->systemInterrupted(); }));
    expectInterrupted(manager);
    EXPECT_TRUE(turnUntil([&] { return manager->isDeviceMuted(); })) << session->currentRoute();

    ASSERT_EQ(server.pactl("load-module module-null-sink sink_name=game_out"), 0);
    ASSERT_TRUE(turnUntil([&] { return !session->systemInterrupted(); }));
    expectSoundBack(manager);
    EXPECT_EQ(session->currentRoute(), "game_out");
}

}  // namespace
}  // namespace ge::test
