// Movement and frame events: their order across loops, transitions and
// movement lists, and a listener that removes the armature it listens to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "armature/Armature.h"
#include "base/RefPtr.h"
#include "engine/armature/ArmaturePlayTestSupport.h"

namespace armature::test {
namespace {

using Lines = std::vector<std::string>;

// "a" loops over 10 frames after a 4-frame transition, with events at frames
// 0 and 5; "b" plays 6 frames once after a 3-frame transition, with events at
// frames 0 and 3.
const char* const kBeat = R"({"name": "beat", "bones": [{"name": "b"}], "movements": [
    {"name": "a", "duration": 10, "to": 4, "loop": true, "bones": [{"name": "b", "frames": [
        {"at": 0, "display": -1, "event": "a0"}, {"at": 5, "display": -1, "event": "a5"}, {"at": 10, "display": -1}]}]},
    {"name": "b", "duration": 6, "to": 3, "loop": false, "bones": [{"name": "b", "frames": [
        {"at": 0, "display": -1, "event": "b0"}, {"at": 3, "display": -1, "event": "b3"}, {"at": 6, "display": -1}]}]},
    {"name": "x", "duration": 2, "to": 0, "loop": false, "bones": [{"name": "b", "frames": [{"at": 0, "display": -1}, {"at": 2, "display": -1}]}]},
    {"name": "y", "duration": 2, "to": 0, "loop": false, "bones": [{"name": "b", "frames": [{"at": 0, "display": -1}, {"at": 2, "display": -1}]}]},
    {"name": "z", "duration": 2, "to": 0, "loop": false, "bones": [{"name": "b", "frames": [{"at": 0, "display": -1}, {"at": 2, "display": -1}]}]}]})";

class ArmatureEventsTest : public ArmaturePlayTest {
protected:
    void SetUp() override {
        ArmaturePlayTest::SetUp();
        registerForm(kBeat);
        armature = Armature::create("beat");
        events.listen(armature);
    }

    // Each event delivered during the next `frames` frames, after the number
    // of the frame (from 1) that delivered it.
    Lines run(int frames) {
        Lines out;
        for (int frame = 1; frame <= frames; ++frame) {
            armature->update(kFrame);
            for (const std::string& line : events.take()) out.push_back(std::to_string(frame) + ": " + line);
        }
        return out;
    }

    Armature* armature = nullptr;
    EventLog events;
};

TEST_F(ArmatureEventsTest, ArriveInOrderAcrossLoopsAndTransitions) {
    armature->getAnimation()->play("a");
    EXPECT_TRUE(events.take().empty()) << "nothing before the transition ends";
    // The frame event is delivered before the movement event of the same
    // update; the second pass reaches frame 0 at played time 0.9.
    EXPECT_EQ(run(24), (Lines{"4: frame a0 0 0", "4: START a", "10: frame a5 5 5", "14: LOOP_COMPLETE a",
                             "15: frame a0 0 0", "20: frame a5 5 5", "24: LOOP_COMPLETE a"}));

    armature->getAnimation()->play("b");
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(run(12), (Lines{"3: frame b0 0 0", "3: START b", "7: frame b3 3 3", "9: COMPLETE b"}));
}

TEST_F(ArmatureEventsTest, ATransitionOfZeroStartsDuringThePlay) {
    armature->getAnimation()->play("x");
    EXPECT_EQ(events.take(), (Lines{"START x"}));
}

TEST_F(ArmatureEventsTest, MovementListsPlayEachMovementOnce) {
    armature->getAnimation()->playWithNames({"x", "y", "z"}, -1, false);
    EXPECT_EQ(events.take(), (Lines{"START x"}));
    EXPECT_EQ(run(10), (Lines{"2: COMPLETE x", "2: START y", "4: COMPLETE y", "4: START z", "6: COMPLETE z"}));

    armature->getAnimation()->playWithIndexes({4, 7, 3}, -1, true);
    EXPECT_EQ(events.take(), (Lines{"START z"}));
    EXPECT_EQ(run(6), (Lines{"2: COMPLETE z", "2: START y", "4: COMPLETE y", "4: START z", "6: COMPLETE z",
                            "6: START y"}))
        << "index 7 is left out; a looping list starts over";
}

TEST_F(ArmatureEventsTest, JumpsRaiseNoFrameEvents) {
    armature->getAnimation()->play("a");
    run(6);
    armature->getAnimation()->gotoAndPlay(7);
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(run(3), (Lines{"3: LOOP_COMPLETE a"}));
}

// The game's effects remove their armature when its movement completes.
TEST_F(ArmatureEventsTest, AListenerMayRemoveTheArmature) {
    ge::Scene* scene = runScene();  // the frames let the first armature go
    armature = Armature::create("beat");
    const std::ptrdiff_t children = scene->getChildrenCount();
    scene->addChild(armature);
    // Held by nothing but the animation: the armature's death releases it.
    ge::RefPtr<BaseData> witness(new BaseData());
    witness->release();
    armature->getAnimation()->setUserObject(witness.get());
    int calls = 0;
    armature->getAnimation()->setMovementEventCallFunc([&](Armature* target, MovementEventType type, const std::string&) {
        ++calls;
        if (type == MovementEventType::COMPLETE) target->removeFromParentAndCleanup(true);
    });
    armature->getAnimation()->setFrameEventCallFunc([&](Bone* bone, const std::string& name, int, int) {
        // The frame of the last event of "b" also completes it: the armature
        // still plays for the movement listener after this one.
        if (name == "b3") bone->getArmature()->getAnimation()->gotoAndPlay(5);
    });
    armature->getAnimation()->play("b");
    armature = nullptr;
    for (int i = 0; i < 12; ++i) pass();
    EXPECT_EQ(calls, 2) << "START and COMPLETE";
    EXPECT_EQ(scene->getChildrenCount(), children);
    EXPECT_EQ(witness->getReferenceCount(), 1u) << "the armature is gone once the frame has ended";
}

}  // namespace
}  // namespace armature::test
