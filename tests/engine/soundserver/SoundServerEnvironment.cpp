// The sound server's tests share one private daemon: started before the
// first test (so that OpenAL and the audio session both find it) and stopped
// after the last. OpenAL chooses its drivers as it opens its first device:
// then, before any test, as a game does at its start.
#include <AL/alc.h>
#include <gtest/gtest.h>

#include "support/PrivateSoundServer.h"

namespace ge::test {
namespace {

class SoundServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!PrivateSoundServer::shared().start()) return;
        if (ALCdevice* device = alcOpenDevice(nullptr)) alcCloseDevice(device);
    }
    void TearDown() override { PrivateSoundServer::shared().stop(); }
};

[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment());

}  // namespace
}  // namespace ge::test
