#pragma once
// Helpers for the model tests: a wall clock the test sets by hand, a fixture
// whose writable directory and resource folder are a fresh folder, and a save
// writer whose steps can fail the way a crash or a full disk would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "common/GameClock.h"
#include "engine/platform/TempFolder.h"
#include "model/LocalDataPort.h"
#include "model/SaveFileWriter.h"
#include "files/FileUtils.h"
#include "files/FileUtilsApple.h"
#include "support/ScopedEnvironment.h"

namespace model_test {

// The game's wall clock, moved only by the test.
class ManualClock {
public:
    explicit ManualClock(double start) : now(start) {
        GameClock::setSource([this] { return now; });
    }
    ~ManualClock() { GameClock::setSource(nullptr); }
    void advance(double seconds) { now += seconds; }

    double now;
};

// A save writer that can fail one step; it counts the files it replaced.
class FaultyWriter : public SaveFileWriter {
public:
    // KILLED: the process dies after the flush, before the rename; nothing
    // cleans up (the save reports success, as nobody would be left to see).
    enum class Step { NONE, WRITE, FLUSH, RENAME, KILLED };

    Step failing = Step::NONE;
    // Files replaced, by path.
    std::map<std::string, int> replaced;

protected:
    bool writeBytes(int fd, const void* bytes, size_t size) override {
        if (failing != Step::WRITE) return SaveFileWriter::writeBytes(fd, bytes, size);
        // A crash half-way: part of the bytes reach the temporary file.
        SaveFileWriter::writeBytes(fd, bytes, size / 2);
        return false;
    }
    bool flushToDisk(int fd) override { return failing != Step::FLUSH && SaveFileWriter::flushToDisk(fd); }
    bool renameOver(const std::string& from, const std::string& to) override {
        if (failing == Step::RENAME) return false;
        if (failing == Step::KILLED) return true;
        if (!SaveFileWriter::renameOver(from, to)) return false;
        ++replaced[to];
        return true;
    }
};

// The writable directory (XDG data home) and the resource folder are fresh
// folders; saves go through `writer`.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dataHome.set("XDG_DATA_HOME", folder / "data");
        ge::FileUtilsApple::setResourceDirectory(folder / "resources");
        files = ge::FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        LocalDataPort::setFileWriter(&writer);
    }
    void TearDown() override {
        LocalDataPort::setFileWriter(nullptr);
        ge::FileUtils::destroyInstance();
        ge::FileUtilsApple::setResourceDirectory("");
        _dataHome.restore();
    }

    std::string writablePath() const { return files->getWritablePath(); }

    ge::test::TempFolder folder;
    ge::FileUtils* files = nullptr;
    FaultyWriter writer;

private:
    ge::test::ScopedEnvironment _dataHome;
};

}  // namespace model_test
