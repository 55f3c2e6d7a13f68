#pragma once
// The game's application object and shell, launched on the headless host.
#include <gtest/gtest.h>

#include <memory>

#include "OnlineFakes.h"
#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "support/ShellTestHost.h"

namespace ge::test {

class ShellTest : public ::testing::Test {
protected:
    void launch(const Size& screen) {
        ASSERT_TRUE(host.launch(std::make_unique<AppController>(), screen));
        host.pump();  // the first layout
    }
    void TearDown() override { host.shutDown(); }

    AppController* controller() const { return static_cast<AppController*>(host.controller()); }

    // The first screen asks the game server: the fakes answer, so nothing
    // leaves the machine.
    game_test::OnlineFakes fakes;
    // Destroyed after the host: the application outlives the shell.
    AppDelegate application;
    ShellTestHost host;
};

}  // namespace ge::test
