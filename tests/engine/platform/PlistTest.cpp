// Property lists through the file service: values round trip, XML in its
// several shapes, and writes that replace the file whole or not at all.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <csignal>

#include "SharedFileUtils.h"
#include "files/PropertyList.h"

namespace ge {
namespace {

using test::SharedFileUtilsTest;
using test::TempFolder;

using PlistTest = SharedFileUtilsTest;

// An empty list gives an empty array value, which the round trip must tell apart from a missing
// one.
Value vectorOf(std::initializer_list<Value> items) { return Value(ValueVector(items)); }

Value mapOf(std::initializer_list<std::pair<const std::string, Value>> entries) { return Value(ValueMap(entries)); }

// The text put before the body is 60 characters long: 38 for the XML declaration, one line break
// and 21 for the opening plist tag. The "cut short" case counts on that.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

std::string repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// Equal sizes plus every expected key being found means neither map has a key the other lacks. A
// size mismatch does not stop the check, so the missing key is still named; a missing key ends
// only this helper, and the calling test goes on.
void expectSameMap(const ValueMap& actual, const ValueMap& expected) {
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& entry : expected) {
        SCOPED_TRACE("key \"" + entry.first + "\"");
        auto found = actual.find(entry.first);
        ASSERT_NE(found, actual.end());
        EXPECT_TRUE(found->second == entry.second)
            << "read" << found->second.getDescription() << "expected" << entry.second.getDescription();
    }
}

TEST_F(PlistTest, ValuesRoundTrip) {
    struct Row {
        std::string key;
        Value written;
        Value read;  // what comes back
    };
    // Only the float row reads back as something other than what was written: 1.0f / 3 widened to
    // double, which is not the double 1.0 / 3. The carriage returns are a hard case because an XML
    // parser turns a literal CR or CR LF into one LF, and the bell because XML 1.0 does not allow
    // that character. Blanks must survive in values and in keys, and the empty string is a key
    // like others.
    const Row rows[] = {
        {"integer", Value(42), Value(42)},
        {"negative", Value(-7), Value(-7)},
        {"int max", Value(INT_MAX), Value(INT_MAX)},
        {"int min", Value(INT_MIN), Value(INT_MIN)},
        {"real", Value(0.1), Value(0.1)},
        {"tiny real", Value(-1e-300), Value(-1e-300)},
        {"infinity", Value(-HUGE_VAL), Value(-HUGE_VAL)},
        {"float becomes a real", Value(1.0f / 3), Value(double(1.0f / 3))},
        {"true", Value(true), Value(true)},
        {"false", Value(false), Value(false)},
        {"string", Value("plain"), Value("plain")},
        {"empty string", Value(""), Value("")},
        {"markup", Value("<tag> & \"q\" 'a'"), Value("<tag> & \"q\" 'a'")},
        {"blanks only", Value(" \t\n "), Value(" \t\n ")},
        {"carriage returns", Value("a\r\nb\rc"), Value("a\r\nb\rc")},
        {"control character", Value("bell\x07"), Value("bell\x07")},
        {"unicode", Value("\xc3\xbc \xe2\x9c\x93"), Value("\xc3\xbc \xe2\x9c\x93")},
        {" key <with> & blanks ", Value(1), Value(1)},
        {"", Value("empty key"), Value("empty key")},
        {"array", vectorOf({Value(1), Value("two"), Value(3.5), Value(false), vectorOf({}), mapOf({})}),
         vectorOf({Value(1), Value("two"), Value(3.5), Value(false), vectorOf({}), mapOf({})})},
        {"nesting", mapOf({{"list", vectorOf({mapOf({{"leaf", Value("deep")}})})}}),
         mapOf({{"list", vectorOf({mapOf({{"leaf", Value("deep")}})})}})},
    };
    // All rows go into one file, so each key must be unique; it also names the row when a
    // comparison fails.
    ValueMap written, expected;
    for (const auto& row : rows) {
        written[row.key] = row.written;
        expected[row.key] = row.read;
    }
    const std::string path = bundle / "values.plist";
    ASSERT_TRUE(files->writeToFile(written, path));
    expectSameMap(files->getValueMapFromFile(path), expected);
    expectSameMap(files->getValueMapFromFile("values.plist"), expected);  // through the bundle
}

TEST_F(PlistTest, ValuesAPropertyListCannotHoldAreLeftOut) {
    // A value of the int key map type is left out even when it holds no entries.
    Value intKeyMap;
    intKeyMap.reset(Value::Type::INT_KEY_MAP);
    // Leaving a value out does not make the write fail. In the array the gap closes up: of three
    // items only the 2 is left, at index 0.
    ValueMap written{{"none", Value()}, {"int keys", intKeyMap}, {"kept", Value(1)},
                     {"list", vectorOf({Value(), Value(2), intKeyMap})}};
    ASSERT_TRUE(files->writeToFile(written, bundle / "x.plist"));
    expectSameMap(files->getValueMapFromFile(bundle / "x.plist"), {{"kept", Value(1)}, {"list", vectorOf({Value(2)})}});
}

TEST_F(PlistTest, ReadingXml) {
    struct Case {
        const char* what;
        std::string text;
        ValueMap expected;
    };
    // A value that cannot be used drops only its own entry, while a document that cannot be used
    // gives an empty map. 4294967297 is 2^32 + 1 and keeps its low 32 bits, so it reads as 1. An
    // empty integer is skipped, not read as 0. "lost" is dropped because another key follows it
    // before any value. The cut at 75 leaves 15 characters of the body, ending inside the closing
    // tag of the key. Nesting that is too deep empties the whole map, not just that branch.
    const Case cases[] = {
        {"real is DOUBLE, integer is INTEGER",
         plist("<dict><key>r</key><real>2.5</real><key>i</key><integer>3</integer></dict>"),
         {{"r", Value(2.5)}, {"i", Value(3)}}},
        {"dates and data are skipped",
         plist("<dict><key>d</key><date>2014-01-01T00:00:00Z</date><key>b</key><data>AAEC</data>"
               "<key>s</key><string>kept</string></dict>"),
         {{"s", Value("kept")}}},
        {"integers: blanks, signs, wider than 32 bits",
         plist("<dict><key>a</key><integer> 12 </integer><key>b</key><integer>+7</integer>"
               "<key>c</key><integer>-5</integer><key>d</key><integer>4294967297</integer></dict>"),
         {{"a", Value(12)}, {"b", Value(7)}, {"c", Value(-5)}, {"d", Value(1)}}},
        {"malformed numbers are skipped",
         plist("<dict><key>a</key><integer>12abc</integer><key>b</key><integer></integer>"
               "<key>c</key><real>x</real><key>d</key><real>1e3</real></dict>"),
         {{"d", Value(1000.0)}}},
        {"a key without a value, a value without a key",
         plist("<dict><string>orphan</string><key>lost</key><key>b</key><string>x</string></dict>"),
         {{"b", Value("x")}}},
        {"entities and CDATA",
         plist("<dict><key>e</key><string>a &amp; &lt;b&gt; &#65;</string>"
               "<key>c</key><string><![CDATA[<raw>]]></string></dict>"),
         {{"e", Value("a & <b> A")}, {"c", Value("<raw>")}}},
        {"a bare dictionary", "<dict><key>k</key><true/></dict>", {{"k", Value(true)}}},
        {"top level array", plist("<array><string>a</string></array>"), {}},
        {"not XML", "just text", {}},
        {"cut short", plist("<dict><key>k</key><string>v</string></dict>").substr(0, 75), {}},
        {"binary property list", std::string("bplist00\xd1\x01\x02", 11), {}},
        {"too deeply nested", plist("<dict><key>k</key>" + repeat("<array>", 300) + repeat("</array>", 300) + "</dict>"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameMap(files->getValueMapFromData(c.text.data(), int(c.text.size())), c.expected);
    }
    // Null data with a positive size, and a negative size, both give an empty map.
    EXPECT_TRUE(files->getValueMapFromData(nullptr, 10).empty());
    EXPECT_TRUE(files->getValueMapFromData("<dict/>", -1).empty());
}

TEST_F(PlistTest, VectorFiles) {
    // The date is dropped from the array, but the empty array stays as an item, so three of the
    // four items are read.
    bundle.write("list.plist", plist("<array><integer>1</integer><date>x</date><array/><string>s</string></array>"));
    bundle.write("dict.plist", plist("<dict/>"));
    ValueVector read = files->getValueVectorFromFile("list.plist");
    EXPECT_TRUE(Value(read) == vectorOf({Value(1), vectorOf({}), Value("s")})) << Value(read).getDescription();
    // A file whose top level is of the other kind reads as empty, just as a missing file does.
    EXPECT_TRUE(files->getValueVectorFromFile("dict.plist").empty());
    EXPECT_TRUE(files->getValueVectorFromFile("missing.plist").empty());
    EXPECT_TRUE(files->getValueMapFromFile("list.plist").empty());
}

// Maps nested `depth` deep, the outermost counting as 1.
ValueMap nestedMaps(int depth) {
    Value inner = mapOf({{"leaf", Value(1)}});
    // For depth 4 the loop runs for levels 2 and 3, which makes inner three maps deep, and the
    // returned map is the fourth. For depth 2 it does not run, and the leaf map is simply wrapped
    // once.
    for (int level = 2; level < depth; ++level) inner = mapOf({{"in", inner}});
    return depth > 1 ? ValueMap{{"in", inner}} : ValueMap{{"leaf", Value(1)}};
}

TEST_F(PlistTest, WhateverIsWrittenReadsBack) {
    const std::string path = bundle / "deep.plist";
    // The deepest nesting the writer accepts must also be accepted by the reader.
    ValueMap deepest = nestedMaps(kPropertyListMaxNesting);
    ASSERT_TRUE(files->writeToFile(deepest, path));
    expectSameMap(files->getValueMapFromFile(path), deepest);

    const std::string before = bundle.read("deep.plist");
    // One level more is refused at writing, and the file already at that path keeps its bytes.
    EXPECT_FALSE(files->writeToFile(nestedMaps(kPropertyListMaxNesting + 1), path));
    EXPECT_EQ(bundle.read("deep.plist"), before);
}

// Each test starts with save.plist alone in a folder of its own, so listing that folder shows any
// file a write leaves behind.
class AtomicWriteTest : public PlistTest {
protected:
    void SetUp() override {
        PlistTest::SetUp();
        ASSERT_TRUE(files->writeToFile({{"version", Value("old")}}, folder / "save.plist"));
        oldText = folder.read("save.plist");
        // An empty old text would make the later comparisons prove nothing.
        ASSERT_FALSE(oldText.empty());
    }
    // The old file is whole and no temporary file is left beside it.
    void expectOldFileKept() {
        EXPECT_EQ(folder.read("save.plist"), oldText);
        EXPECT_EQ(folder.list(), std::vector<std::string>{"save.plist"});
    }

    TempFolder folder;
    std::string oldText;
    // Its 100000 characters make the file far larger than the 4096 bytes that the failing write is
    // allowed.
    const ValueMap bigMap{{"version", Value(std::string(100000, 'n'))}};
};

TEST_F(AtomicWriteTest, ReplacesTheFileWhole) {
    // The permission bits must carry over to the new contents. They are set with chmod because the
    // umask does not affect it.
    ASSERT_EQ(::chmod((folder / "save.plist").c_str(), 0640), 0);
    ASSERT_TRUE(files->writeToFile(bigMap, folder / "save.plist"));
    expectSameMap(files->getValueMapFromFile(folder / "save.plist"), bigMap);
    EXPECT_EQ(folder.list(), std::vector<std::string>{"save.plist"});
    struct stat st;
    ASSERT_EQ(::stat((folder / "save.plist").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicWriteTest, AFailedWriteKeepsTheOldFile) {
    // The disk "fills up" part way through the new file.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write fail with an error the code can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is checked only after the limit and the handler are back, since both hold for the
    // whole process, including the test's own output.
    bool written = files->writeToFile(bigMap, folder / "save.plist");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    expectOldFileKept();
}

TEST_F(AtomicWriteTest, AWriteThatCannotLandChangesNothing) {
    // A file cannot take the place of a directory, so this write has to fail at its target, while
    // the next fails because the parent folder does not exist and is not created.
    ASSERT_EQ(::mkdir((folder / "occupied").c_str(), 0700), 0);
    folder.write("occupied/inside", "x");
    EXPECT_FALSE(files->writeToFile(bigMap, folder / "occupied"));
    EXPECT_EQ(folder.read("occupied/inside"), "x");
    EXPECT_FALSE(files->writeToFile(bigMap, folder / "missing/save.plist"));

    ASSERT_EQ(::unlink((folder / "occupied/inside").c_str()), 0);
    // rmdir succeeds only on an empty directory, so it also shows that nothing was left inside.
    // With the directory gone, the listing must again hold save.plist alone.
    ASSERT_EQ(::rmdir((folder / "occupied").c_str()), 0);
    expectOldFileKept();
}

}  // namespace
}  // namespace ge
