// The application's questions about the device: the language, the
// platform, and opening addresses with the desktop's handler.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LocaleEnvironment.h"
#include "TempFolder.h"
#include "platform/Application.h"
#include "platform/linux/app/PlatformApplication.h"
#include "platform/linux/app/RealtimeCpuLimit.h"
#include "platform/linux/desktop/UrlOpener.h"
#include "platform/linux/text/PangoTextRenderer.h"
#include "support/ChildProcess.h"
#include "support/RealtimeRights.h"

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

// The fonts loaded ahead on a thread of their own stop loading at the
// application's end, and their thread is gone before the process's exit
// handlers free what it uses (HarfBuzz's list of languages: a game ended
// just after its first frame, while the alerts' font still loaded, read it
// freed). A fresh font system, loaded at many sizes, in a process of its own.
TEST(PlatformApplicationTest, ItsEndStopsTheFontsLoadedAhead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        PangoTextRenderer::reset();
        std::vector<int> sizes;
        for (int size = 8; size < 88; ++size) sizes.push_back(size);
        PangoTextRenderer::prepareInBackground("sans", "", sizes);
        { PlatformApplication application("the test's application"); }
        const size_t atTheEnd = PangoTextRenderer::prepared().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const size_t later = PangoTextRenderer::prepared().size();
        std::fprintf(stderr, "%zu of %zu sizes loaded at the end, %zu later\n", atTheEnd, sizes.size(), later);
        const bool stopped = later == atTheEnd && atTheEnd < sizes.size();
        std::fprintf(stderr, stopped ? "stopped\n" : "loading on\n");
        std::_Exit(stopped ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "stopped");
}

// Addresses open with the desktop's application for them, which GIO finds in
// the desktop's folders. Each address is opened by the probe, a process of
// its own, with folders of this test's own (nothing of the machine's): a
// desktop without a browser, one whose browser (a desktop file) writes the
// address it is given to a file, one whose browser was uninstalled (its
// desktop file and association left behind).
class DesktopUrlTest : public ::testing::Test {
protected:
    enum class Desktop { NO_BROWSER, RECORDING_BROWSER, UNINSTALLED_BROWSER };

    // The probe's output, for the address on that desktop; its exit status
    // in `status` (-1 when it did not exit). `limits`: how the probe lowers
    // its real-time CPU limit first (its option), if at all.
    std::string open(const std::string& url, Desktop desktop, int* status, const std::string& limits = "") {
        if (desktop != Desktop::NO_BROWSER) installBrowser(desktop == Desktop::RECORDING_BROWSER);
        std::vector<std::string> arguments = {url};
        if (!limits.empty()) arguments.insert(arguments.begin(), limits);
        ChildProcess probe(GE_OPEN_URL_PROBE, arguments,
                           {"HOME=" + folder.path(), "XDG_DATA_HOME=" + folder / "data",
                            "XDG_DATA_DIRS=" + folder / "system-data", "XDG_CONFIG_HOME=" + folder / "config",
                            "XDG_CONFIG_DIRS=" + folder / "system-config", "XDG_CURRENT_DESKTOP=",
                            "GIO_USE_VFS=local", "GIO_MODULE_DIR=" + folder / "no-modules",
                            // GLib keeps its type system and caches to the end.
                            "ASAN_OPTIONS=detect_leaks=0"});
        const int ended = probe.wait();
        *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
        if (*status == -1) ADD_FAILURE() << probe.report();
        return probe.output();
    }
    // What the recording browser was given; waits for it, as it runs
    // detached.
    std::string recorded() {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(folder / "record");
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

private:
    void installBrowser(bool recording) {
        const std::string script = folder / "browser";
        const std::string record = folder / "record";
        std::ofstream(script) << "#!/bin/sh\nenv > " << record << ".environment\n"
                              << "grep 'Max realtime timeout' /proc/self/limits > " << record << ".limits\n"
                              << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record << ".tmp\nmv " << record
                              << ".tmp " << record << "\n";
        ::chmod(script.c_str(), 0755);
        folder.write("data/applications/recording-browser.desktop",
                     "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" +
                         (recording ? script : folder / "uninstalled-browser") +
                         " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
        folder.write("config/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\n"
                     "x-scheme-handler/https=recording-browser.desktop\n");
    }
};

TEST_F(DesktopUrlTest, TheAddressIsTheBrowsersOneArgument) {
    const std::string url = "https://example.com/a?q=1;touch${IFS}x&b='c'|$(id)";
    int status = -1;
    const std::string output = open(url, Desktop::RECORDING_BROWSER, &status);
    EXPECT_EQ(output, "opened\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(recorded(), url + "\n");
    // The browser is not taken for the game by the sound server: nothing of
    // the game's identity there reaches its environment.
    std::ifstream environment(folder / "record.environment");
    ASSERT_TRUE(environment.good());
    for (std::string line; std::getline(environment, line);) EXPECT_NE(line.rfind("PULSE_PROP", 0), 0u) << line;
}

// The value after `label` in the probe's output, to the end of its line.
std::string lineAfter(const std::string& output, const std::string& label) {
    const size_t at = output.find(label);
    if (at == std::string::npos) return "(missing)";
    const size_t start = at + label.size();
    return output.substr(start, output.find('\n', start) - start);
}

// The game lowers its real-time CPU limit before its sound thread runs at
// real-time priority: where it sets that itself (which needs the right to,
// and leaves its hard limit as it was), and on rtkit's way (the hard limit
// lowered too, by a process that may not raise it again). The browser it
// starts gets the limit the game started with all the same: soft and hard,
// or the soft one under the hard one the game may not raise; and the game's
// own soft limit stays below its hard one while the browser starts, so that
// a thread that runs over meanwhile is warned, not killed.
TEST_F(DesktopUrlTest, TheBrowserGetsTheLimitsTheGameStartedWith) {
    const struct {
        const char* option;
        bool needsRights;
        const char* browserSoft;  // null: as the game started
        const char* browserHard;
    } cases[] = {
        {"--realtime", true, nullptr, nullptr},
        {"--rtkit-limits", false, "200000", "200000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        if (c.needsRights && !ge::test::mayScheduleRealtimeItself()) {
            std::printf("%s left out: this process may not set real-time scheduling itself\n", c.option);
            continue;
        }
        ::unlink((folder / "record").c_str());
        int status = -1;
        const std::string output = open("https://example.com/limits", Desktop::RECORDING_BROWSER, &status, c.option);
        ASSERT_EQ(status, 0) << output;
        EXPECT_EQ(recorded(), "https://example.com/limits\n");
        const std::string started = lineAfter(output, "started with: ");
        // The limit was lowered when the browser started...
        ASSERT_NE(lineAfter(output, "lowered to: "), started) << output;
        EXPECT_EQ(lineAfter(output, "while it opened: ").rfind("0 of ", 0), 0u) << output;
        EXPECT_EQ(lineAfter(output, "while it opened: ").rfind("0 of 0 ", 0), std::string::npos) << output;
        // ...and the browser reports the one the game started with.
        std::ifstream limits(folder / "record.limits");
        std::string browser;
        std::getline(limits, browser);
        if (!c.browserSoft) {
            EXPECT_EQ(browser, started) << output;
        } else {
            std::istringstream words(browser.substr(std::string("Max realtime timeout").size()));
            std::string soft, hard;
            words >> soft >> hard;
            EXPECT_EQ(soft, c.browserSoft) << browser << "\n" << output;
            EXPECT_EQ(hard, c.browserHard) << browser << "\n" << output;
        }
    }
}

// The other ways a program starts get the limit the game started with too,
// set in the program's process, after the game lowered its own on rtkit's
// way (the hard limit too, which this process may not raise again): a
// program started detached (fork and exec), and the message box, the game
// started again, which sets the limit it is given as an argument. In a
// process of its own, which starts with its soft limit at its hard one.
TEST(ChildLimitsTest, AProgramStartedDetachedAndTheMessageBoxGetTheLimitsTheGameStartedWith) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        TempFolder folder;
        auto limits = [] {
            struct rlimit limit;
            ::getrlimit(RLIMIT_RTTIME, &limit);
            return std::to_string(limit.rlim_cur) + " " + std::to_string(limit.rlim_max);
        };
        struct rlimit start;
        ::getrlimit(RLIMIT_RTTIME, &start);
        start.rlim_cur = start.rlim_max;
        ::setrlimit(RLIMIT_RTTIME, &start);
        if (!giveUpRaisingLimits() || !lowerRealtimeCpuSoftLimit(100000) || !lowerRealtimeCpuHardLimit(200000)) {
            std::fprintf(stderr, "the limit cannot be lowered\n");
            std::_Exit(1);
        }
        // What a program started with the limit the game started with has
        // where it may not raise the hard one: the soft one under the hard.
        const std::string expected = std::to_string(std::min<rlim_t>(start.rlim_cur, 200000)) + " 200000";
        const std::string game = limits();

        const std::string record = folder / "limits";
        const int error = startDetached(
            {"/bin/sh", "-c", "awk '/Max realtime timeout/ { print $4, $5 }' /proc/self/limits > " + record + ".tmp && mv " +
                                  record + ".tmp " + record});
        std::string detached = "(nothing)";
        for (int i = 0; i < 500 && error == 0; ++i) {
            std::ifstream in(record);
            if (in && std::getline(in, detached)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string argument = ChildRealtimeCpuLimit().argument();
        const bool applied = ChildRealtimeCpuLimit::applyArgument(argument);
        const std::string box = limits();
        std::fprintf(stderr, "the game: %s; started detached: %s; the message box (%s): %s\n", game.c_str(),
                     detached.c_str(), argument.c_str(), box.c_str());
        const bool ok = game == "100000 200000" && detached == expected && applied && box == expected;
        std::fprintf(stderr, ok ? "as the game started\n" : "not as the game started\n");
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "as the game started");
}

// "No browser" (none set up, or one uninstalled) is told, and apart from an
// address that is refused before the desktop sees it.
TEST_F(DesktopUrlTest, WhatStandsInTheWayIsTold) {
    const struct {
        const char* url;
        Desktop desktop;
        const char* output;
    } cases[] = {
        {"https://example.com", Desktop::NO_BROWSER, "not opened: no web browser is set up on this desktop\n"},
        {"mailto:someone@example.com", Desktop::NO_BROWSER, "not opened: no mail program is set up on this desktop\n"},
        {"https://example.com", Desktop::UNINSTALLED_BROWSER, "not opened: no web browser is set up on this desktop\n"},
        {"file:///etc/passwd", Desktop::RECORDING_BROWSER, "not opened: \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        int status = -1;
        const std::string output = open(c.url, c.desktop, &status);
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
        EXPECT_EQ(status, 1);
    }
    EXPECT_FALSE(std::ifstream(folder / "record").good()) << "nothing reached the browser";
}

TEST(ApplicationUrlTest, OnlyWebAndMailAddressesOpen) {
    for (const char* url : {"http://example.com", "HTTPS://example.com/x", "mailto:someone@example.com"}) {
        EXPECT_TRUE(isOpenableUrl(url)) << url;
    }
    // Refused before the desktop is asked.
    TestApplication application;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "http://", "", "ftp://example.com",
                            "http://example.com/a b", "http://example.com/\nx", "example.com"}) {
        EXPECT_FALSE(isOpenableUrl(url)) << url;
        EXPECT_FALSE(application.openURL(url)) << url;
    }
}

}  // namespace
}  // namespace ge::test
