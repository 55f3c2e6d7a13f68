#pragma once
// Helpers of the end-to-end tests: a player's data folder of the test's own,
// the scripts in tests/data/e2e, the save files read back from disk, the
// headless runner program started and stopped as a process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineFakes.h"
#include "ScriptedRun.h"
#include "base/Value.h"
#include "engine/platform/TempFolder.h"
#include "model/LocalDataPort.h"
#include "support/ScopedEnvironment.h"

namespace game_test {

// The text of a script of tests/data/e2e.
std::string readScript(const std::string& name);

// A board's cells as text ("." for empty), to compare boards.
std::string levelsText(const ge::ValueVector& levels);

struct SaveFile {
    ge::ValueMap map;
    LocalDataPort::ReadResult result = LocalDataPort::ReadResult::MISSING;
};
struct SaveFileContents {
    SaveFile user, game, platform, serverCache;
};
// The four save files of a player's folder, as the game reads them.
SaveFileContents readSaveFiles(const std::string& folder);

// Writes the run's frame to <build>/test-home/screens/e2e_failure.png; the
// text names it.
std::string keepFailureFrame(const ScriptedRun& run);

inline OnlineFakes& fakes(ScriptedRun* run) { return *run->fakes(); }

// Every test has a data home of its own (so a fresh player's folder).
class E2ETest : public ::testing::Test {
protected:
    E2ETest() { _dataHome.set("XDG_DATA_HOME", folder / "data"); }
    // The game's own folder in the data home.
    std::string dataFolder() const { return folder / "data/quorvel-varn"; }

    ge::test::TempFolder folder;

private:
    ge::test::ScopedEnvironment _dataHome;
};

}  // namespace game_test
