// quorvel-varn-headless: the game run headless from a script of touches (see
// tests/game/support/ScriptedRun.h), as a process of its own; the kill test
// starts it and kills it. Its main is the test programs' (headless video, the
// null sound driver, the sanitizers' options).
//
//   GE_SCRIPT=FILE        the script (required)
//   GE_DATA_HOME=DIR      the data home (XDG_DATA_HOME) of the player's files
//   GE_SHOTS=DIR          where `shot` steps write their frames as PNG
//   quorvel-varn-headless
//
// Each step is written to stderr as it starts; the exit status is 0 when the
// whole script ran.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "ScriptedRun.h"

namespace {

TEST(HeadlessRun, Script) {
    const char* scriptFile = std::getenv("GE_SCRIPT");
    ASSERT_NE(scriptFile, nullptr) << "GE_SCRIPT names no script";
    std::ifstream in(scriptFile);
    std::ostringstream script;
    script << in.rdbuf();
    ASSERT_FALSE(script.str().empty()) << "no script in " << scriptFile;
    if (const char* dataHome = std::getenv("GE_DATA_HOME")) ::setenv("XDG_DATA_HOME", dataHome, 1);
    const char* shots = std::getenv("GE_SHOTS");

    game_test::ScriptedRun::Options options;
    options.trace = [](int line, const std::string& step) {
        std::fprintf(stderr, "script %d: %s\n", line, step.c_str());
        std::fflush(stderr);
    };
    options.shot = [shots](const std::string& name, const std::vector<uint8_t>& rgba, int width, int height,
                           double) {
        return !shots || game_test::writeFramePng(std::string(shots) + "/" + name + ".png", rgba, width, height);
    };
    game_test::ScriptedRun run(options);
    EXPECT_TRUE(run.run(script.str())) << run.error();
}

}  // namespace
