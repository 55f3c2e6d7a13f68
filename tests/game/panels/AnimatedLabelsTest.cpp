// The counting, typing and dotted labels, frame by frame: each tick of their
// timers is one scheduler step of its interval, and the texts after each
// tick are compared as a table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "panels/IncreaseFormatLabel.h"
#include "panels/IncreaseLabel.h"
#include "panels/LoadingLabel.h"
#include "panels/TalkingLabel.h"
#include "scene/Scene.h"

namespace {

using Texts = std::vector<std::string>;

class AnimatedLabelsTest : public game_test::ScreenTest {
protected:
    // The label's text after each of n ticks of `interval` seconds.
    Texts ticks(ge::Label* label, int n, float interval) {
        Texts texts;
        for (int i = 0; i < n; ++i) {
            director->getScheduler()->update(interval);
            texts.push_back(label->getString());
        }
        return texts;
    }
    Texts counts(IncreaseLabel* label, int n) { return ticks(label, n, IncreaseLabel::TICK); }
    // The frame in which a timer is scheduled does not count for it.
    void scheduled() { director->getScheduler()->update(0.0f); }
};

// A comma needs a digit before it, so "123456" gets no leading one. The minus sign does not count
// as a digit: "-999" stays as it is, while "-1000" becomes "-1,000".
TEST(ThousandsSeparatorsTest, CommasEveryThreeDigitsFromTheRight) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},           {"7", "7"},          {"999", "999"},           {"1000", "1,000"},
                 {"123456", "123,456"}, {"1234567", "1,234,567"}, {"2147483647", "2,147,483,647"},
                 {"-999", "-999"},     {"-1000", "-1,000"}};
    for (const auto& c : cases) EXPECT_EQ(addThousandsSeparators(c.in), c.out) << c.in;
}

// The step is the distance divided by the number of ticks in the duration, cut to a whole number:
// 150 over ten ticks is 15. What the cut leaves over takes one more tick: 10 down to 5 in two
// ticks has a step of 2 and shows 8, 6, 5. A step that would be 0 goes to the target at once.
TEST_F(AnimatedLabelsTest, CountingTicksTowardTheTarget) {
    // Zero, negative, NaN and infinite durations give no usable step, and all of them must show
    // the target at the first tick.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        // The last case covers a distance of 4294967295, more than an int can hold. Over two ticks
        // the step is 2147483647, which leads from the minimum to -1, then to 2147483646, with 1
        // left for the third tick.
        int from;
        float duration;
        int target;
        Texts texts;  // after each tick
    } cases[] = {
        {"15 a tick", 0, 0.5f, 150, {"15", "30", "45", "60", "75", "90", "105", "120", "135", "150", "150"}},
        {"step below one jumps", 0, 1.0f, 7, {"7", "7"}},
        {"down", 10, 0.1f, 5, {"8", "6", "5", "5"}},
        {"remainder in a last tick", 0, 0.15f, 10, {"3", "6", "9", "10", "10"}},
        {"no duration", 3, 0.0f, 9, {"9", "9"}},
        {"negative duration", 9, -1.0f, 3, {"3"}},
        {"not a number", 0, nan, 40, {"40"}},
        {"endless", 0, inf, 40, {"40"}},
        {"the whole range", std::numeric_limits<int>::min(), 0.1f, std::numeric_limits<int>::max(),
         {"-1", "2147483646", "2147483647", "2147483647"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The label has no parent here, so this pointer is what keeps it alive through the ticks.
        ge::RefPtr<IncreaseLabel> label = IncreaseLabel::create("erasbd.ttf", 40);
        ASSERT_TRUE(label);
        label->setValue(c.from);
        label->countTo(c.duration, c.target);
        EXPECT_TRUE(label->isCounting());
        // Uses up the frame in which the timer was scheduled. Without it the first tick would
        // change nothing and every text would come one entry late.
        scheduled();
        EXPECT_EQ(counts(label.get(), static_cast<int>(c.texts.size())), c.texts);
        EXPECT_FALSE(label->isCounting());
    }
}

TEST_F(AnimatedLabelsTest, ACountRetargetsWithoutASecondTimerAndTheSameValueDoesNothing) {
    ge::RefPtr<IncreaseLabel> label = IncreaseLabel::create("erasbd.ttf", 40);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "0");
    label->countTo(1.0f, 0);
    EXPECT_FALSE(label->isCounting());

    label->countTo(0.2f, 100);  // 25 a tick
    scheduled();
    EXPECT_EQ(counts(label.get(), 2), (Texts{"25", "50"}));
    // No scheduled() follows, because the timer that is already running carries on. A second timer
    // would take two steps of 5 in one update and show 60 where 55 is expected.
    label->countTo(0.1f, 60);  // from 50: 5 a tick
    EXPECT_EQ(label->getStep(), 5);
    EXPECT_EQ(counts(label.get(), 3), (Texts{"55", "60", "60"}));

    // From 60 the step is 40 / 4 = 10, so after setValue(90) a single tick reaches 100. A count
    // that ignored the new value would show 70.
    label->countTo(0.2f, 100);
    scheduled();
    label->setValue(90);  // the count goes on from here
    EXPECT_EQ(counts(label.get(), 2), (Texts{"100", "100"}));
}

TEST_F(AnimatedLabelsTest, TheFormatLabelCountsWithSeparators) {
    ge::RefPtr<IncreaseFormatLabel> label = IncreaseFormatLabel::create("erasbd.ttf", 50);
    ASSERT_TRUE(label);
    label->setValue(1000);
    EXPECT_EQ(label->getString(), "1,000");
    // A distance of 1 over four ticks gives a step below one, so the label jumps straight to 999.
    label->countTo(0.2f, 999);
    scheduled();
    EXPECT_EQ(counts(label.get(), 1), Texts{"999"});
    label->countTo(0.2f, 1234567);
    scheduled();
    // The distance 1233568 divides evenly by four ticks into steps of 308392, so no extra tick is
    // needed for a remainder.
    EXPECT_EQ(counts(label.get(), 4), (Texts{"309,391", "617,783", "926,175", "1,234,567"}));
    // An unknown font makes create return null, which is why the tests check each label before
    // they use it.
    EXPECT_EQ(IncreaseLabel::create("no-such-font.ttf", 40), nullptr);
}

// The step counts bytes, but a cut never falls inside a character; it moves on to that character's
// end. With two bytes a tick, byte 2 lies within the first three-byte character, so the first tick
// shows it whole. A step of 0 still adds one character a tick.
TEST_F(AnimatedLabelsTest, TypingShowsWholeCharactersAndAtLeastOneMoreEachTick) {
    const struct {
        const char* name;
        std::string text;
        float duration;
        size_t step;
        Texts texts;
    } cases[] = {
        {"two bytes a tick", "Hello world", 0.2f, 2, {"He", "Hell", "Hello ", "Hello wo", "Hello worl", "Hello world"}},
        {"three-byte characters, two bytes a tick", "一二三", 0.2f, 2, {"一", "一二", "一二三"}},
        {"one to four bytes, one byte a tick", "aé€😀", 0.5f, 1, {"a", "aé", "aé€", "aé€😀"}},
        {"slower than one byte a tick", "ab€", 1.0f, 0, {"a", "ab", "ab€"}},
        {"the tutorial's pace", "Tap a bubble.", 13.0f / 60, 3, {"Tap", "Tap a ", "Tap a bub", "Tap a bubble", "Tap a bubble."}},
        {"empty", "", 0.1f, 0, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ge::RefPtr<TalkingLabel> label = TalkingLabel::create("erasbd.ttf", ge::Size(600.5f, 0), 40);
        ASSERT_TRUE(label);
        // The fraction of the requested width is dropped: 600.5 becomes 600.
        EXPECT_EQ(label->getDimensions().width, 600);
        label->setString("before");
        int finished = 0;
        label->setFinishCallback([&finished] { ++finished; });
        label->talk(c.text, c.duration);
        scheduled();
        EXPECT_EQ(label->getStepBytes(), c.step);
        EXPECT_EQ(label->getString(), "before") << "until the first tick";
        EXPECT_EQ(ticks(label.get(), static_cast<int>(c.texts.size()), TalkingLabel::TICK), c.texts);
        EXPECT_FALSE(label->isTalking());
        // The callback comes with the tick that completes the text. An empty text needs one tick
        // too, and also reports once.
        EXPECT_EQ(finished, 1);
        director->getScheduler()->update(TalkingLabel::TICK);
        EXPECT_EQ(finished, 1);
    }
}

// skip returns true only if it cut a running text short, and it calls the finish callback itself.
// With nothing being typed it returns false and reports nothing.
TEST_F(AnimatedLabelsTest, SkippingCompletesTheTextOnce) {
    ge::RefPtr<TalkingLabel> label = TalkingLabel::create("erasbd.ttf", ge::Size(600, 0), 40);
    ASSERT_TRUE(label);
    int finished = 0;
    label->setFinishCallback([&finished] { ++finished; });
    EXPECT_FALSE(label->skip());
    EXPECT_EQ(finished, 0);

    label->talk("Pick a piece up.", 1.0f);
    scheduled();
    ticks(label.get(), 2, TalkingLabel::TICK);
    // The new text has 20 bytes over two ticks, so one tick shows the first ten. The replaced text
    // never reports as finished: the counter is still only 1 after the skip.
    label->talk("Walk it into a line.", 0.1f);  // replaces the text, one timer
    EXPECT_EQ(ticks(label.get(), 1, TalkingLabel::TICK), Texts{"Walk it in"});
    EXPECT_TRUE(label->skip());
    EXPECT_EQ(label->getString(), "Walk it into a line.");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(label->skip());
    // Further ticks make sure that the skipped text does not report a second time.
    ticks(label.get(), 2, TalkingLabel::TICK);
    EXPECT_EQ(finished, 1);
}

TEST_F(AnimatedLabelsTest, LoadingDotsCycleEveryHalfSecond) {
    ge::Scene* scene = runScreen(ge::Scene::create());
    // Holding the label here keeps it alive after removeFromParent, when the scene no longer does.
    ge::RefPtr<LoadingLabel> label = LoadingLabel::create(40);
    ASSERT_TRUE(label);
    scene->addChild(label.get());
    label->setText("Loading", true);
    scheduled();
    EXPECT_EQ(label->getString(), "Loading");
    // The cycle has four states, from no dots to three, so the fourth tick is back at the plain
    // text.
    EXPECT_EQ(ticks(label.get(), 5, LoadingLabel::TICK),
              (Texts{"Loading.", "Loading..", "Loading...", "Loading", "Loading."}));
    label->setText("Offline", false);
    EXPECT_EQ(ticks(label.get(), 2, LoadingLabel::TICK), (Texts{"Offline", "Offline"}));

    label->setText("Waiting", true);
    scheduled();
    label->removeFromParent();  // leaving the scene stops the dots for good
    EXPECT_EQ(ticks(label.get(), 2, LoadingLabel::TICK), (Texts{"Waiting", "Waiting"}));
    // Entering the scene again does not bring the dots back.
    scene->addChild(label.get());
    EXPECT_EQ(ticks(label.get(), 1, LoadingLabel::TICK), Texts{"Waiting"});
}

}  // namespace
