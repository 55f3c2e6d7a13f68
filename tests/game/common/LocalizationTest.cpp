// The string table: which file is read for the player's language, the
// fallback, lookups of missing keys and numbers, UTF-8 repair, reading once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/Localization.h"
#include "engine/platform/LocaleEnvironment.h"
#include "engine/platform/TempFolder.h"
#include "files/FileUtils.h"
#include "files/FileUtilsApple.h"

namespace {

using ge::Localization;

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ge::FileUtilsApple::setResourceDirectory(bundle.path());
        Localization::destroyInstance();
    }
    void TearDown() override {
        Localization::destroyInstance();
        ge::FileUtils::destroyInstance();
        ge::FileUtilsApple::setResourceDirectory("");
    }
    // The table as the game reads it for the given LANGUAGE setting.
    Localization* readFor(const char* language) {
        setenv("LANGUAGE", language, 1);
        return Localization::getInstance();
    }

    ge::test::LocaleEnvironment locale;
    ge::test::TempFolder bundle;
};

TEST_F(LocalizationTest, ReadsTheTableOfTheLanguageOrFallsBack) {
    const std::string fallback = R"({"title": "Fallback"})";
    const struct {
        const char* language;
        const char* file;      // name of the language's file, or null
        const char* contents;  // what it holds
        const char* title;     // the text read for "title"
        const char* code;
    } cases[] = {
        {"zh_CN.UTF-8", "localizable_zh", R"({"title": "标题"})", "标题", "zh"},
        {"fr_FR", nullptr, nullptr, "Fallback", "fr"},
        {"de", "localizable_de", "{\"title\": ", "Fallback", "de"},       // damaged
        {"pt_BR:en", "localizable_pt", "[\"title\"]", "Fallback", "pt"},  // not an object
        {"es", "localizable_es", "", "Fallback", "es"},                   // empty
        {"C", "localizable_en", R"({"title": "English"})", "English", "en"},  // no language: English
        {"it", "localizable_it", "{}", "title", "it"},                    // an empty table is a table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        bundle.write("localizable", fallback);
        if (c.file) bundle.write(c.file, c.contents);
        Localization* table = readFor(c.language);
        EXPECT_EQ(table->getLanguage(), c.code);
        EXPECT_EQ(table->getString("title"), c.title);
        Localization::destroyInstance();
        ge::FileUtils::destroyInstance();
        if (c.file) std::remove((bundle / c.file).c_str());
    }
}

TEST_F(LocalizationTest, WithoutAnyFileEveryLookupAnswersItsKey) {
    Localization* table = readFor("en");
    EXPECT_EQ(table->getString("font_name"), "font_name");
    EXPECT_EQ(table->getString(""), "");
    // A size scaled by the missing percentage becomes 0.
    EXPECT_EQ(std::atoi(table->getString("font_size_diff").c_str()), 0);
}

TEST_F(LocalizationTest, AnswersTextsNumbersAndMissingKeys) {
    bundle.write("localizable_en",
                 R"({"font_size_diff": 90, "as_text": "90", "flag": true, "name": "Pebble", "empty": ""})");
    Localization* table = readFor("en");
    EXPECT_EQ(table->getString("name"), "Pebble");
    EXPECT_EQ(table->getString("empty"), "");
    EXPECT_EQ(table->getString("no_such_key"), "no_such_key");
    // A number scales sizes as its text would.
    EXPECT_EQ(std::atoi(table->getString("font_size_diff").c_str()), 90);
    EXPECT_EQ(std::atoi(table->getString("as_text").c_str()), 90);
    EXPECT_EQ(table->getString("flag"), "true");
}

TEST_F(LocalizationTest, InvalidUTF8IsReplaced) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"a\xff" "b", "a\xEF\xBF\xBD" "b"},                           // a byte that never starts a character
        {"\xe4\xb8", "\xEF\xBF\xBD\xEF\xBF\xBD"},                      // cut short at the end
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},      // a surrogate
        {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},                      // an overlong form
        {"\xf0\x9f\x90\x9a \xe6\xb5\xb7", "\xf0\x9f\x90\x9a \xe6\xb5\xb7"},  // valid text is kept
    };
    std::string json = "{";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        json += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": \"" + cases[i].bytes + "\"";
    bundle.write("localizable", json + "}");
    Localization* table = readFor("en");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(table->getString("k" + std::to_string(i)), cases[i].text) << i;
}

TEST_F(LocalizationTest, TheTableIsReadOnce) {
    bundle.write("localizable_en", R"({"title": "First"})");
    Localization* first = readFor("en");
    EXPECT_EQ(first->getString("title"), "First");

    // Neither a changed file nor a changed language is seen until the table is dropped.
    bundle.write("localizable_en", R"({"title": "Second"})");
    bundle.write("localizable_zh", R"({"title": "第二"})");
    Localization* again = readFor("zh");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->getString("title"), "First");
    EXPECT_EQ(again->getLanguage(), "en");

    Localization::destroyInstance();
    ge::FileUtils::destroyInstance();
    EXPECT_EQ(Localization::getInstance()->getString("title"), "第二");
}

}  // namespace
