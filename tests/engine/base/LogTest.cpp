// The log line: format, newline, cut at 16381 characters; logging never
// brings the director into being.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Log.h"
#include "base/Ref.h"

namespace ge::test {
namespace {

class Probe : public Ref {};

std::string logged(const std::function<void()>& write) {
    testing::internal::CaptureStdout();
    write();
    return testing::internal::GetCapturedStdout();
}

TEST(LogTest, WritesTheFormattedLineWithANewline) {
    EXPECT_EQ(logged([] { ge::log("a%d", 5); }), "a5\n");
    EXPECT_EQ(logged([] { ge::log("%s and %.2f", "text", 1.5); }), "text and 1.50\n");
    EXPECT_EQ(logged([] { ge::log("%s", ""); }), "\n");
}

TEST(LogTest, CutsLongMessagesAt16381Characters) {
    const std::string longText(20000, 'x');
    EXPECT_EQ(logged([&] { ge::log("%s", longText.c_str()); }), std::string(16381, 'x') + "\n");
    const std::string exact(16381, 'y');
    EXPECT_EQ(logged([&] { ge::log("%s", exact.c_str()); }), exact + "\n");
}

TEST(LogTest, LoggingCreatesNoDirector) {
    // Every object gets the next ID; a director made in between would take
    // dozens of them (its scheduler, dispatcher, caches, events...).
    auto* before = new Probe();
    logged([] { ge::log("no director here"); });
    auto* after = new Probe();
    EXPECT_EQ(after->getID(), before->getID() + 1);
    before->release();
    after->release();
}

}  // namespace
}  // namespace ge::test
