/*
 * Writes small maps through the port into scrambled save files, disturbs the files or the writer
 * in between, and checks what the next read returns. The map shows which data survived, while
 * ReadResult shows where it came from: the file, its kept copy, or nowhere. Saves pass through the
 * fixture's FaultyWriter, so a test picks the failing step by setting `writer.failing` before it
 * saves. The last test leaves saves aside and reads plain JSON from the resource folder.
 */
#include "model/LocalDataPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ModelTestSupport.h"
#include "common/JsonConverter.h"

using ge::Value;
using ge::ValueMap;
using model_test::FaultyWriter;

namespace {

constexpr uint32_t kKey = 0x7A3C91E5u;

class LocalDataPortTest : public model_test::SaveFolderTest {
protected:
    // The pointer is taken before SetUp runs; the writer still reaches the port because SetUp
    // installs it through a static call.
    LocalDataPort* port = LocalDataPort::getInstance();
    std::string path() const { return folder / "save.dat"; }

    ValueMap read(LocalDataPort::ReadResult* result = nullptr) { return port->readScrambledFile(path(), kKey, result); }

    // Every file in the folder but the resource and data folders.
    std::vector<std::string> saveFolderFiles() const {
        std::vector<std::string> names;
        for (const std::string& name : folder.list())
            if (name != "data" && name != "resources") names.push_back(name);
        return names;
    }
};

TEST_F(LocalDataPortTest, SaveFileRoundTrip) {
    const ValueMap map{{"a", Value(5)}, {"b", Value(true)}, {"t", Value(1700000000.5)}};
    ASSERT_TRUE(port->writeScrambledFile(map, path(), kKey));
    LocalDataPort::ReadResult result;
    const ValueMap back = read(&result);
    EXPECT_EQ(result, LocalDataPort::ReadResult::READ);
    // JSON has a single number type, so the integer 5 comes back as the double 5.0 and is checked
    // by type and value instead of against Value(5).
    EXPECT_EQ(back.at("a").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(back.at("a").asInt(), 5);
    EXPECT_EQ(back.at("b"), Value(true));
    EXPECT_EQ(back.at("t").asDouble(), 1700000000.5);
}

// The file is the scrambled text and nothing else; its tail stays plain.
TEST_F(LocalDataPortTest, FileHoldsOnlyTheScrambledText) {
    // Texts of one to four characters give the JSON four consecutive lengths, so each possible
    // tail of 0 to 3 bytes occurs once.
    for (const char* text : {"x", "xy", "xyz", "xyzw"}) {
        const ValueMap map{{"k", Value(text)}};
        char* json = JsonConverter::getInstance()->valueMapToJson(map);
        const std::string plain(json);
        // The converter hands over a buffer that the caller must free, hence the copy into `plain`
        // first.
        std::free(json);
        ASSERT_TRUE(port->writeScrambledFile(map, path(), kKey));

        const std::string file = folder.read("save.dat");
        ASSERT_EQ(file.size(), plain.size()) << text;
        // Rounds down to whole groups of four bytes: a length of 9 gives 8, leaving one plain
        // byte. For a multiple of four both tails are empty.
        const size_t whole = plain.size() / 4 * 4;
        EXPECT_EQ(file.substr(whole), plain.substr(whole)) << text;
        EXPECT_NE(file.substr(0, 4), plain.substr(0, 4)) << text;
    }
}

TEST_F(LocalDataPortTest, MissingFileAndWrongKey) {
    LocalDataPort::ReadResult result;
    EXPECT_TRUE(read(&result).empty());
    EXPECT_EQ(result, LocalDataPort::ReadResult::MISSING);

    ASSERT_TRUE(port->writeScrambledFile({{"a", Value(1)}}, path(), kKey));
    EXPECT_TRUE(port->readScrambledFile(path(), kKey + 1, &result).empty());
    EXPECT_EQ(result, LocalDataPort::ReadResult::DAMAGED);
}

// A save that fails at any step, the way a crash would, leaves the previous
// file readable with the previous data and no temporary file behind.
TEST_F(LocalDataPortTest, FailedSaveKeepsThePreviousFile) {
    // The value is a string, so the map read back equals this one exactly; a number would return
    // as a double.
    const ValueMap before{{"move", Value("149")}};
    ASSERT_TRUE(port->writeScrambledFile(before, path(), kKey));
    const std::string previousBytes = folder.read("save.dat");

    for (FaultyWriter::Step step : {FaultyWriter::Step::WRITE, FaultyWriter::Step::FLUSH, FaultyWriter::Step::RENAME}) {
        SCOPED_TRACE(static_cast<int>(step));
        writer.failing = step;
        EXPECT_FALSE(port->writeScrambledFile({{"move", Value("150")}}, path(), kKey));
        EXPECT_EQ(folder.read("save.dat"), previousBytes);
        LocalDataPort::ReadResult result;
        EXPECT_EQ(read(&result), before);
        EXPECT_EQ(result, LocalDataPort::ReadResult::READ);
        // The exact list also shows that a failed save leaves no kept copy.
        EXPECT_EQ(saveFolderFiles(), std::vector<std::string>{"save.dat"});
    }
    writer.failing = FaultyWriter::Step::NONE;
    EXPECT_TRUE(port->writeScrambledFile({{"move", Value("150")}}, path(), kKey));
    EXPECT_EQ(read().at("move"), Value("150"));
}

// A save killed before its rename leaves its temporary file; the next read
// of that save file removes it, and nothing that only looks like one.
TEST_F(LocalDataPortTest, ReadingRemovesLeftoversOfUnfinishedSaves) {
    ASSERT_TRUE(port->writeScrambledFile({{"move", Value("149")}}, path(), kKey));
    writer.failing = FaultyWriter::Step::KILLED;
    // The result is not checked, because a KILLED save reports success although nothing was
    // renamed.
    port->writeScrambledFile({{"move", Value("150")}}, path(), kKey);
    writer.failing = FaultyWriter::Step::NONE;
    // One of the file, one of its kept copy.
    int leftovers = 0;
    for (const std::string& name : saveFolderFiles()) {
        // Only the lengths count here: 16 characters for a leftover of the file and 20 for one of
        // its kept copy.
        leftovers += name.size() == std::string(".save.dat.XXXXXX").size() ||
                     name.size() == std::string(".save.dat.bak.XXXXXX").size();
    }
    ASSERT_EQ(leftovers, 2);

    // Near misses that must survive: a suffix of four characters, one of seven, one with a hyphen,
    // another file's name, and a name without the leading dot.
    const std::vector<std::string> others = {".save.dat.Ab12", ".save.dat.Abc1234", ".save.dat.ab-12c",
                                             ".other.dat.Abc123", "save.dat.Abc123"};
    for (const std::string& name : others) folder.write(name, "x");
    folder.write(".save.dat.Zz9aQ0", "an older leftover");

    EXPECT_EQ(read().at("move"), Value("149"));
    std::vector<std::string> expected = others;
    expected.push_back("save.dat");
    std::vector<std::string> remaining = saveFolderFiles();
    // Both lists are sorted so that the order of the folder listing does not matter.
    std::sort(expected.begin(), expected.end());
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, expected);
}

// The previous good file is kept beside the new one and answers when the file
// itself is damaged; a damaged file never replaces a good kept copy.
TEST_F(LocalDataPortTest, DamagedFileIsReadFromTheKeptCopy) {
    ASSERT_TRUE(port->writeScrambledFile({{"v", Value(1)}}, path(), kKey));
    EXPECT_EQ(saveFolderFiles(), std::vector<std::string>{"save.dat"});  // nothing to keep yet
    ASSERT_TRUE(port->writeScrambledFile({{"v", Value(2)}}, path(), kKey));
    // The second save moved value 1 into the kept copy, while the file itself holds 2.
    EXPECT_EQ(port->readScrambledFile(LocalDataPort::keptCopyPath(path()), kKey).at("v"), Value(1.0));

    // Covers both unreadable text and a file of zero length. Recovery returns the older value 1;
    // the 2 is lost.
    for (const std::string& damage : {std::string("garbage that is not scrambled json"), std::string()}) {
        folder.write("save.dat", damage);
        LocalDataPort::ReadResult result;
        EXPECT_EQ(read(&result), (ValueMap{{"v", Value(1.0)}}));
        EXPECT_EQ(result, LocalDataPort::ReadResult::RECOVERED);
    }

    // Saving over the damaged file keeps the good copy.
    ASSERT_TRUE(port->writeScrambledFile({{"v", Value(3)}}, path(), kKey));
    EXPECT_EQ(port->readScrambledFile(LocalDataPort::keptCopyPath(path()), kKey).at("v"), Value(1.0));
    EXPECT_EQ(read().at("v"), Value(3.0));
}

TEST_F(LocalDataPortTest, RemoveAndMoveAside) {
    EXPECT_NE(port->removeFile(path()), 0);
    ASSERT_TRUE(port->writeScrambledFile({{"v", Value(1)}}, path(), kKey));
    // The second save creates a kept copy. Removal must take that too, or the next read would
    // recover value 1 instead of reporting MISSING.
    ASSERT_TRUE(port->writeScrambledFile({{"v", Value(2)}}, path(), kKey));
    EXPECT_EQ(port->removeFile(path()), 0);
    EXPECT_TRUE(saveFolderFiles().empty());
    LocalDataPort::ReadResult result;
    EXPECT_TRUE(read(&result).empty());
    EXPECT_EQ(result, LocalDataPort::ReadResult::MISSING);

    folder.write("save.dat", "damaged");
    EXPECT_TRUE(port->moveAside(path()));
    EXPECT_EQ(saveFolderFiles(), std::vector<std::string>{"save.dat.damaged"});
    EXPECT_EQ(folder.read("save.dat.damaged"), "damaged");
    // The first call already moved the file away, so nothing is left to move.
    EXPECT_FALSE(port->moveAside(path()));
}

// Plain JSON resources come through the search paths.
TEST_F(LocalDataPortTest, ReadsPlainJsonResources) {
    folder.write("resources/config.json", "{\"name\": \"board\", \"size\": 6}");
    folder.write("resources/empty.json", "");
    folder.write("resources/list.json", "[1]");
    EXPECT_EQ(port->readJsonFile("config.json"), (ValueMap{{"name", Value("board")}, {"size", Value(6.0)}}));
    // An empty file, a root that is not an object and a missing file all give an empty map, so the
    // caller cannot tell them apart.
    EXPECT_TRUE(port->readJsonFile("empty.json").empty());
    EXPECT_TRUE(port->readJsonFile("list.json").empty());
    EXPECT_TRUE(port->readJsonFile("missing.json").empty());
}

}  // namespace
