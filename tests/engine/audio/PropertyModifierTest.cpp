// Curves, property modifiers and the group that passes mute and enable on.
#include <AL/al.h>

#include <cmath>
#include <limits>

#include "support/AudioTestSupport.h"
#include "audio/GSAudioInterruptTargetGroup.h"
#include "audio/GSFloatInterpolator.h"
#include "audio/GSLongAudioSource.h"
#include "audio/GSPropertyModifier.h"
#include "audio/GSSoundEngine.h"
#include "audio/GSSoundSource.h"
#include "base/AutoreleasePool.h"

namespace ge::test {
namespace {

// One row of the table: the curve and its two ends, the fraction t of the way along it, and the
// value wanted there.
struct CurveCase {
    GSInterpolationType type;
    float start, end, t, expected;
};

TEST(GSFloatInterpolator, FollowsEachCurve) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The linear rows are start + (end - start) * t, so 2 to 4 at 0.25 is 2.5. The S-curve rows
    // fit 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. The rising exponential rows
    // between the ends fit 2^(10(t - 1)) - 0.001, at 0.5 0.03125 - 0.001 = 0.03025, while the
    // falling ones fit 2^(-10t), at 0.5 0.03125. A type outside the enum gives 0, not the end
    // value, while t is below 1.
    const CurveCase cases[] = {
        {kIT_Linear, 2.0f, 4.0f, 0.25f, 2.5f},
        {kIT_Linear, 4.0f, 2.0f, 0.5f, 3.0f},
        {kIT_SCurve, 0.0f, 1.0f, 0.5f, 0.5f},
        {kIT_SCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {kIT_Exponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {kIT_Exponential, 0.0f, 1.0f, 0.1f, 0.000953125f},
        {kIT_Exponential, 0.0f, 1.0f, 0.5f, 0.03025f},
        {kIT_Exponential, 0.0f, 1.0f, 0.9999f, 0.99831f},
        {kIT_Exponential, 1.0f, 0.0f, 0.5f, 0.03125f},
        {kIT_Exponential, 1.0f, 0.0f, 0.0f, 1.0f},
        // At or past the end, or not a number: the end value, whatever the curve.
        {kIT_Exponential, 0.0f, 1.0f, 1.0f, 1.0f},
        {kIT_SCurve, 3.0f, 7.0f, 2.0f, 7.0f},
        {kIT_Linear, 3.0f, 7.0f, nan, 7.0f},
        {static_cast<GSInterpolationType>(9), 3.0f, 7.0f, 0.5f, 0.0f},
    };
    for (const CurveCase& c : cases) {
        GSFloatInterpolator curve(c.type, c.start, c.end);
        // The tolerance has to stay this tight: the rising and falling exponentials differ by only
        // 0.001 at the middle, and at t = 0 the rising formula alone would give about -0.00002
        // instead of the 0 expected.
        EXPECT_NEAR(curve.interpolate(c.t), c.expected, 1e-5) << "type " << c.type << " t " << c.t;
    }
}

class PropertyModifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = new GSSoundEngine();
        ASSERT_TRUE(engine->functioning());
        // 4410 samples of two bytes make the 8820 bytes given below, a tenth of a second at 44100
        // Hz.
        std::vector<short> pcm(4410, 2000);
        ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 8820, 44100));
        source = engine->soundSourceForSound(0, 0);
        ASSERT_NE(source, nullptr);
        // Without looping the short sound would end by itself, and the tests could not tell that
        // from a modifier stopping it.
        source->setLooping(true);
        ASSERT_TRUE(source->play());
    }
    void TearDown() override {
        // Whatever was autoreleased during the test goes while the engine still exists.
        PoolManager::getInstance()->getCurrentPool()->clear();
        engine->release();
    }
    GSSoundEngine* engine = nullptr;
    GSSoundSource* source = nullptr;
};

TEST_F(PropertyModifierTest, AFaderStopsItsSourceAtTheEndOnlyWhenAsked) {
    // The order matters: the pass with false leaves the source playing, which the second pass
    // needs, and the pass with true stops it for good.
    for (bool stopWhenComplete : {false, true}) {
        auto* fader = new GSSoundSourceFader();
        ASSERT_TRUE(fader->init(source, kIT_Linear, 1.0f, 0.2f));
        fader->setStopTargetWhenComplete(stopWhenComplete);
        fader->modify(0.5f);
        // Halfway from 1.0 to 0.2 is 1.0 - 0.8 * 0.5 = 0.6.
        EXPECT_FLOAT_EQ(source->gain(), 0.6f);
        EXPECT_TRUE(source->isPlaying());
        fader->modify(1.0f);
        EXPECT_FLOAT_EQ(source->gain(), 0.2f);
        EXPECT_EQ(source->isPlaying(), !stopWhenComplete);
        fader->release();
    }
}

TEST_F(PropertyModifierTest, EachKindDrivesItsOwnProperty) {
    auto* panner = new GSSoundSourcePanner();
    auto* bender = new GSSoundSourcePitchBender();
    auto* engineFader = new GSSoundEngineFader();
    ASSERT_TRUE(panner->init(source, kIT_Linear, -1.0f, 1.0f));
    ASSERT_TRUE(bender->init(source, kIT_Linear, 1.0f, 2.0f));
    ASSERT_TRUE(engineFader->init(engine, kIT_Linear, 1.0f, 0.0f));
    panner->modify(0.25f);
    bender->modify(0.5f);
    engineFader->modify(0.75f);
    // Each value follows from its own range: -1 + 2 * 0.25 = -0.5 for the pan, 1 + 1 * 0.5 = 1.5
    // for the pitch, and 1 - 0.75 = 0.25 for the master gain.
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
    // The target here is the whole engine, so completing the fade stops the looping source
    // although this fader was never given it.
    engineFader->setStopTargetWhenComplete(true);
    engineFader->modify(1.0f);
    EXPECT_FALSE(source->isPlaying());
    panner->release();
    bender->release();
    engineFader->release();

    auto* musicFader = new GSLongAudioSourceFader();
    auto* music = new GSLongAudioSource();
    ASSERT_TRUE(musicFader->init(music, kIT_Linear, 1.0f, 0.0f));
    music->release();  // the fader keeps it alive
    musicFader->modify(0.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);
    musicFader->setStopTargetWhenComplete(true);
    musicFader->modify(1.0f);
    // For long audio the stop at the end of a fade shows as the paused state. No file has been
    // loaded into this object, and the fader must cope with that too.
    EXPECT_TRUE(music->paused());
    musicFader->release();
}

TEST_F(PropertyModifierTest, ValuesAndCurveCanChangeAndWrongTargetsAreRefused) {
    auto* fader = new GSSoundSourceFader();
    ASSERT_TRUE(fader->init(source, kIT_Linear, 0.0f, 1.0f));
    fader->setEndValue(0.25f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.25f);
    // Setting one end must leave the other alone, so the end value is read again after the start
    // value changes.
    fader->setStartValue(0.75f);
    EXPECT_FLOAT_EQ(fader->startValue(), 0.75f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.25f);
    fader->setInterpolationType(kIT_SCurve);
    EXPECT_EQ(fader->interpolationType(), kIT_SCurve);
    fader->modify(0.5f);
    // The S-curve passes through the middle at t = 0.5, so 0.75 to 0.25 gives 0.5 here.
    EXPECT_FLOAT_EQ(source->gain(), 0.5f);

    // A sound-source fader cannot drive the engine: it keeps its target.
    EXPECT_FALSE(fader->init(engine, kIT_Linear, 0.0f, 1.0f));
    EXPECT_EQ(fader->target(), source);
    fader->release();
    GSPropertyModifier* plain = new GSPropertyModifier();
    EXPECT_TRUE(plain->init(engine, kIT_Linear, 0.0f, 1.0f));
    plain->modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 1.0f);
    plain->release();
}

// Counts the switches it is given.
class SwitchProbe : public GSAudioInterruptProtocol {
public:
    bool mute() const override { return mute_; }
    void setMute(bool mute) override {
        mute_ = mute;
        // Counts calls, not changes, so a value passed on twice shows up even when it is the same
        // as before.
        ++muteCalls;
    }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        ++enabledCalls;
    }
    // Both start false, so enabled_ can only become true when the group hands its own state to a
    // child that joins.
    bool mute_ = false, enabled_ = false;
    int muteCalls = 0, enabledCalls = 0;
};

TEST(GSAudioInterruptTargetGroup, PassesEachChangeOnceToEveryChild) {
    auto* group = new GSAudioInterruptTargetGroup();
    auto* a = new SwitchProbe();
    auto* b = new SwitchProbe();
    group->addAudioInterruptTarget(a);
    EXPECT_EQ(a->muteCalls, 1);
    EXPECT_TRUE(a->enabled_);
    group->setMute(true);
    // A child added to a muted group is muted at once.
    group->addAudioInterruptTarget(b);
    EXPECT_TRUE(b->mute_);
    // The group is already muted, so this call must not reach the children. That leaves a with
    // three calls (joining, mute, unmute) and b with two (joining, unmute).
    group->setMute(true);
    group->setMute(false);
    EXPECT_EQ(a->muteCalls, 3);
    EXPECT_EQ(b->muteCalls, 2);
    EXPECT_FALSE(b->mute_);
    group->setEnabled(false);
    EXPECT_FALSE(a->enabled_);
    EXPECT_FALSE(b->enabled_);

    // Removed children hear nothing more; the group held a reference.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    group->removeAudioInterruptTarget(a);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    group->setEnabled(true);
    EXPECT_FALSE(a->enabled_);
    EXPECT_TRUE(b->enabled_);
    a->release();
    // Unlike a, b is still a child here, so the group's reference keeps it alive past this
    // release.
    b->release();
    group->release();
}

}  // namespace
}  // namespace ge::test
