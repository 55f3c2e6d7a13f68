// The sound server's tests share one private daemon: started before the
// first test (so that OpenAL and the audio session both find it) and stopped
// after the last.
#include <gtest/gtest.h>

#include "support/PrivateSoundServer.h"

namespace ge::test {
namespace {

class SoundServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { PrivateSoundServer::shared().start(); }
    void TearDown() override { PrivateSoundServer::shared().stop(); }
};

[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment());

}  // namespace
}  // namespace ge::test
