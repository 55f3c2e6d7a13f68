// The application's questions about the device: the language, the
// platform, and opening addresses with the desktop's handler.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "LocaleEnvironment.h"
#include "TempFolder.h"
#include "platform/Application.h"
#include "platform/linux/UrlOpener.h"

namespace ge::test {
namespace {

class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(ApplicationTest, TheOneApplicationIsKnownWhileItLives) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApplication application;
        EXPECT_EQ(Application::getInstance(), &application);
        EXPECT_EQ(application.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPHONE);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(ApplicationTest, LanguageComesFromTheFirstPreferredLanguage) {
    const struct {
        const char* variable;
        const char* value;
        LanguageType language;
        const char* code;
    } table[] = {
        {"LANGUAGE", "pt_BR:en", LanguageType::PORTUGUESE, "pt"},
        {"LANGUAGE", "zh-Hans", LanguageType::CHINESE, "zh"},
        {"LANG", "sv_SE.UTF-8", LanguageType::ENGLISH, "sv"},
        {"LC_ALL", "nb_NO.UTF-8", LanguageType::NORWEGIAN, "nb"},
        {"LC_MESSAGES", "ja_JP", LanguageType::JAPANESE, "ja"},
        {"LANG", "C.UTF-8", LanguageType::ENGLISH, "en"},
        {"LANGUAGE", "", LanguageType::ENGLISH, "en"},
    };
    TestApplication application;
    for (const auto& row : table) {
        LocaleEnvironment environment;
        setenv(row.variable, row.value, 1);
        EXPECT_EQ(application.getCurrentLanguage(), row.language) << row.value;
        EXPECT_STREQ(application.getCurrentLanguageCode(), row.code) << row.value;
    }
    // LANGUAGE comes before LANG.
    LocaleEnvironment environment;
    setenv("LANG", "fr_FR.UTF-8", 1);
    setenv("LANGUAGE", "de", 1);
    EXPECT_EQ(application.getCurrentLanguage(), LanguageType::GERMAN);
}

// A stand-in for xdg-open that writes its arguments, one a line, to a file.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        record = folder / "args";
        const std::string script = folder / "opener";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record
                              << ".tmp\nmv " << record << ".tmp " << record << "\n";
        ::chmod(script.c_str(), 0755);
        setUrlOpenerProgram(script);
    }
    void TearDown() override { setUrlOpenerProgram(""); }

    // What the opener was given; waits for it, since it runs detached.
    std::string recorded() {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(record);
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(nothing)";
    }

    TempFolder folder;
    std::string record;
    TestApplication application;
};

TEST_F(OpenUrlTest, TheAddressIsTheOpenersOneArgument) {
    const std::string url = "https://example.com/a?q=1;touch${IFS}x&b='c'|$(id)";
    EXPECT_TRUE(application.openURL(url));
    EXPECT_EQ(recorded(), url + "\n");
}

TEST_F(OpenUrlTest, OnlyWebAndMailAddressesOpen) {
    for (const char* url : {"http://example.com", "HTTPS://example.com/x", "mailto:someone@example.com"}) {
        EXPECT_TRUE(isOpenableUrl(url)) << url;
    }
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "http://", "", "ftp://example.com",
                            "http://example.com/a b", "http://example.com/\nx", "example.com"}) {
        EXPECT_FALSE(application.openURL(url)) << url;
    }
    // None of them started the opener.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::ifstream(record).good());
}

TEST_F(OpenUrlTest, AMissingOpenerIsAFailure) {
    setUrlOpenerProgram(folder / "no-such-program");
    EXPECT_FALSE(application.openURL("https://example.com"));
}

}  // namespace
}  // namespace ge::test
