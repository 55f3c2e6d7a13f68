// What bones show: key frames switch skins on the surface, an index past the
// display list shows nothing, skins draw with the blend the bone, armature
// and texture call for, collider polygons follow their display, particle
// displays follow their bone.
#include <gtest/gtest.h>

#include "armature/Armature.h"
#include "armature/ColliderDetector.h"
#include "armature/DisplayManager.h"
#include "armature/Skin.h"
#include "engine/armature/ArmaturePlayTestSupport.h"
#include "particles/ParticleSystemQuad.h"
#include "files/PropertyList.h"

namespace armature::test {
namespace {

using ge::test::RGBA;

// An 8 x 8 skin centred on the bone: red, then blue from frame 5, nothing
// from frame 10 and display 1 again from frame 15.
const char* const kSign = R"({"name": "sign", "sheet": {"name": "sign0", "frames": [
    {"name": "red.png", "size": [8, 8], "fill": [255, 0, 0, 255]},
    {"name": "blue.png", "size": [8, 8], "fill": [0, 0, 255, 255]}]},
  "bones": [{"name": "s", "displays": [{"frame": "red.png"}, {"frame": "blue.png"}]}],
  "movements": [{"name": "m", "duration": 20, "to": 0, "loop": false, "bones": [{"name": "s", "frames": [
    {"at": 0, "display": 0}, {"at": 5, "display": 1}, {"at": 10, "display": -1}, {"at": 15, "display": 1}]}]}]})";

// The armature is stepped by hand, and each step checks one pixel inside the skin and one just
// outside it. With 20 frames of movement the played time trails the frame count: 6 frames reach
// 5.7, past the key at 5; 11 reach 10.45, past the key at 10; 16 reach 15.2, past the key at 15,
// whose index was changed to 5.
TEST_F(ArmaturePlayTest, KeyFramesSwitchTheSkinOnTheSurface) {
    generateAndLoad(kSign);
    // The last key frame asks for a display the bone does not have.
    ArmatureDataManager::getInstance()->getAnimationData("sign")->getMovement("m")->getMovementBoneData("s")->frameList.at(3)->displayIndex = 5;

    ge::Scene* scene = runScene();
    // Taken before the armature is in the scene, so it can stand for "nothing shown" in the steps
    // below.
    const RGBA background = pixelAt(32, 32);
    Armature* armature = Armature::create("sign");
    armature->setPosition(ge::Vec2(32, 32));
    scene->addChild(armature);
    armature->unscheduleUpdate();  // stepped by hand below
    armature->getAnimation()->play("m");

    struct Step {
        int frames;  // played time after them: frames x 19/20
        RGBA colour;
        const char* log;  // expected in the log, or null
    };
    // Step counts add up, they are not absolute: 0, 6, 11 and 16 frames played. The last two steps
    // look the same on the surface; only the log tells a deliberate -1 from an index past the
    // list.
    const Step steps[] = {
        {0, {255, 0, 0, 255}, nullptr},
        {6, {0, 0, 255, 255}, nullptr},
        {5, background, nullptr},
        {5, background, "bone \"s\" has no display 5 (2 displays); it shows nothing"},
    };
    int played = 0;
    for (const Step& step : steps) {
        played += step.frames;
        // Both the stepping and the drawing run inside the capture, so the message is found
        // whichever of them raises it.
        const std::string log = logged([&] {
            stepFrames(armature, step.frames);
            pass();
        });
        EXPECT_TRUE(ge::test::near(pixelAt(32, 32), step.colour, 2)) << "after " << played << " frames";
        // The skin centred on x 32 covers 28 to 36, so 27 is the first pixel left of it and must
        // stay background in every step.
        EXPECT_TRUE(ge::test::near(pixelAt(27, 32), background, 2)) << "the skin is 8 wide, after " << played;
        if (step.log) {
            EXPECT_NE(log.find(step.log), std::string::npos) << log;
        }
    }
}

// A blend other than the premultiplied default counts as chosen: the bone's or the armature's is
// then drawn as it is. Only when both hold the default does the texture decide, and a
// straight-alpha texture turns the default into the non-premultiplied blend.
TEST_F(ArmaturePlayTest, SkinsDrawWithTheBlendOfBoneArmatureAndTexture) {
    generateAndLoad(kSign);
    ge::Texture2D* straight = makeSolid("straight", 8, 8, {0, 255, 0, 255}, false);
    struct Case {
        ge::BlendFunc bone, armature;
        bool premultiplied;
        ge::BlendFunc drawn;
    };
    const ge::BlendFunc one = ge::BlendFunc::ALPHA_PREMULTIPLIED;
    const ge::BlendFunc straightAlpha = ge::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const ge::BlendFunc additive{GL_SRC_ALPHA, GL_ONE};
    // The last case pairs a straight texture with an additive armature: the armature's choice must
    // not be replaced by the straight-alpha blend that the same texture gets in the case before.
    const Case cases[] = {
        {additive, one, true, additive},
        {one, one, true, one},
        {one, one, false, straightAlpha},
        {one, additive, false, additive},
    };
    ge::Scene* scene = runScene();
    for (const Case& c : cases) {
        Armature* armature = Armature::create("sign");
        scene->addChild(armature);
        Bone* bone = armature->getBone("s");
        // No movement is played here, so the display has to be picked by hand before the bone has
        // a skin to look at.
        bone->changeDisplayWithIndex(0, true);
        // The unchecked cast holds because display 0 of "sign" is a sprite frame; the null check
        // after it only covers a bone that shows nothing.
        auto* skin = static_cast<Skin*>(bone->getDisplayRenderNode());
        ASSERT_NE(skin, nullptr);
        if (!c.premultiplied) skin->setTexture(straight);
        bone->setBlendFunc(c.bone);
        armature->setBlendFunc(c.armature);
        // The blend is read after a frame has been drawn, since it is settled from bone, armature
        // and texture together, and all three are set just above.
        pass();
        EXPECT_EQ(skin->getBlendFunc(), c.drawn) << c.bone.src << "/" << c.bone.dst << " on " << c.armature.src << "/"
                                                 << c.armature.dst << (c.premultiplied ? ", premultiplied" : "");
        // Each case builds its own armature; removing it keeps its blend and swapped texture out
        // of the next case.
        armature->removeFromParent();
    }
}

// The knight's body skin has two contours; its bone rests at (0, 20) and the
// skin sits 0.5 right and 1.25 down from it with its anchor.
TEST_F(ArmaturePlayTest, CollidersFollowTheirDisplayWhileItIsCurrent) {
    const std::string log = logged([] { ArmatureDataManager::getInstance()->addArmatureFileInfo(fixture("knight.ExportJson")); });
    Armature* armature = nullptr;
    // A display that cannot be built is only reported: creation still returns the armature, and
    // both messages appear here rather than while the file is read.
    const std::string created = logged([&] { armature = Armature::create("knight"); });
    EXPECT_NE(created.find("fx/dust.plist\" of bone \"shadow\" cannot be loaded"), std::string::npos) << created;
    EXPECT_NE(created.find("no armature named \"knight_pet\""), std::string::npos) << created;

    Bone* body = armature->getBone("body");
    ColliderDetector* detector = body->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    EXPECT_TRUE(detector->getActive());
    ASSERT_EQ(detector->getColliderBodyList().size(), 2);
    for (ColliderBody* collider : detector->getColliderBodyList()) {
        const std::vector<ge::Vec2>& contour = collider->getContourData()->vertexList;
        const std::vector<ge::Vec2>& placed = collider->getCalculatedVertexList();
        ASSERT_EQ(placed.size(), contour.size());
        for (size_t i = 0; i < contour.size(); ++i) {
            EXPECT_NEAR(placed[i].x, contour[i].x + 0.5f, 1e-4) << i;
            // The bone's 20 less the skin's 1.25 gives 18.75. No frame has been played, so the
            // polygons are already placed when creation ends.
            EXPECT_NEAR(placed[i].y, contour[i].y + 18.75f, 1e-4) << i;
        }
    }
    // The shadow shows nothing yet: its body skin's detector stays idle.
    EXPECT_EQ(armature->getBone("shadow")->getColliderDetector(), nullptr);
    // The skin covers x -11.5 to 12.5 and y 10.75 to 42.75.
    DisplayManager* display = body->getDisplayManager();
    EXPECT_TRUE(display->containPoint(0, 20));
    // The body skin is 24 x 32, with its anchor at (0.5, 18.75), halfway across and 8 above its
    // bottom. That gives x 0.5 - 12 to 0.5 + 12 and y 18.75 - 8 to 18.75 + 24, so (12, 42) lies
    // just inside the top right corner and (13, 20) half a unit past the right edge.
    EXPECT_TRUE(display->containPoint(12, 42));
    EXPECT_FALSE(display->containPoint(13, 20));
    display->setVisible(false);
    EXPECT_FALSE(display->containPoint(0, 20)) << "hidden";
    display->setVisible(true);

    // "attack" does not animate the body: its display goes, and so does the
    // detector's work.
    armature->getAnimation()->play("attack");
    // The change shows as soon as play returns, with no update in between. The bone stops handing
    // out the detector, but the object lives on with its display, which is why the pointer taken
    // earlier can still be asked whether it is active.
    EXPECT_EQ(body->getColliderDetector(), nullptr);
    EXPECT_FALSE(detector->getActive());
    EXPECT_FALSE(display->containPoint(0, 20)) << "no display";
}

TEST_F(ArmaturePlayTest, ParticleDisplaysFollowTheirBone) {
    ge::ValueMap dust;
    dust["maxParticles"] = ge::Value(20);
    dust["particleLifespan"] = ge::Value(1.0);
    dust["duration"] = ge::Value(-1.0);
    dust["startParticleSize"] = ge::Value(4.0);
    std::string text;
    ASSERT_TRUE(ge::writePropertyList(dust, text));
    generateAndLoad(R"({"name": "smoke", "bones": [{"name": "fx", "x": 5, "y": 7, "displays": [{"particle": "dust.plist"}]}],
        "movements": [{"name": "m", "duration": 10, "to": 0, "bones": [{"name": "fx", "frames": [
            {"at": 0, "display": 0, "x": 3}, {"at": 10, "display": 0, "x": 3}]}]}]})");
    // The particle file must exist before the armature is created, because that is when displays
    // are built; loading the armature file alone does not need it.
    writeText("generated/dust.plist", text);

    ge::Scene* scene = runScene();
    Armature* armature = Armature::create("smoke");
    scene->addChild(armature);
    armature->getAnimation()->play("m");
    for (int i = 0; i < 10; ++i) pass();
    auto* system = dynamic_cast<ge::ParticleSystemQuad*>(armature->getBone("fx")->getDisplayRenderNode());
    ASSERT_NE(system, nullptr);
    // The parent is set without an entry in the child list, so the armature's ordinary walk over
    // its children does not reach the system. The bone has to step it, and the particle count
    // below would stay 0 if it did not.
    EXPECT_EQ(system->getParent(), armature) << "placed in the armature without being its child";
    EXPECT_FALSE(armature->getChildren().contains(system));
    // The bone's rest x 5 plus the key frame's 3. Both key frames carry the same 3, so the result
    // does not depend on how many passes have run.
    EXPECT_FLOAT_EQ(system->getPositionX(), 8.0f);
    EXPECT_FLOAT_EQ(system->getPositionY(), 7.0f);
    EXPECT_GT(system->getParticleCount(), 0) << "its bone steps it";
}

// A rider whose saddle bone shows a whole armature, then a skin.
TEST_F(ArmaturePlayTest, NestedArmaturesRideTheirBone) {
    generateAndLoad(R"({"name": "pet", "sheet": {"name": "pet0", "frames": [{"name": "pet.png", "size": [4, 4],
        "fill": [255, 0, 0, 255]}]}, "bones": [{"name": "body", "x": 2, "displays": [{"frame": "pet.png"}]}],
        "movements": [{"name": "idle", "duration": 10, "bones": [{"name": "body", "frames": [{"at": 0}, {"at": 10}]}]}]})");
    generateAndLoad(R"({"name": "rider", "sheet": {"name": "rider0", "frames": [{"name": "seat.png", "size": [4, 4],
        "fill": [0, 0, 255, 255]}]}, "bones": [{"name": "saddle", "x": 10, "y": 3,
        "displays": [{"armature": "pet"}, {"frame": "seat.png"}]}],
        "movements": [{"name": "ride", "duration": 20, "to": 0, "loop": false, "scale": 2, "bones": [{"name": "saddle",
        "frames": [{"at": 0, "display": 0}, {"at": 10, "display": 1}]}]}]})");

    ge::Scene* scene = runScene();
    const RGBA background = pixelAt(0, 0);
    Armature* rider = Armature::create("rider");
    rider->setPosition(ge::Vec2(20, 20));
    scene->addChild(rider);
    rider->unscheduleUpdate();
    rider->getAnimation()->play("ride");
    Bone* saddle = rider->getBone("saddle");
    Armature* pet = saddle->getChildArmature();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet, saddle->getDisplayRenderNode());
    EXPECT_EQ(pet->getParentBone(), saddle);
    // The movement's scale of 2 is handed down when the display is shown, so the pet plays at the
    // rider's pace.
    EXPECT_FLOAT_EQ(pet->getAnimation()->getSpeedScale(), 2.0f) << "the rider's process scale";

    stepFrames(rider, 1);
    pass();
    // The pet's body: its own 2 plus the saddle's (10, 3), in the rider.
    const ge::Mat4 body = pet->getBone("body")->getNodeToArmatureTransform();
    EXPECT_FLOAT_EQ(body.m[12], 12.0f);
    EXPECT_FLOAT_EQ(body.m[13], 3.0f);
    // The rider at (20, 20) plus the body's (12, 3). The pet's 4 x 4 skin covers x 30 to 34 there.
    EXPECT_TRUE(ge::test::near(pixelAt(32, 23), RGBA{255, 0, 0, 255}, 2));

    // Six frames in all: at normal speed they could not reach the key at 10, so the switch also
    // shows that the scale is applied.
    stepFrames(rider, 5);  // past frame 10 at double speed
    pass();
    EXPECT_EQ(saddle->getChildArmature(), nullptr);
    EXPECT_TRUE(ge::test::near(pixelAt(30, 23), RGBA{0, 0, 255, 255}, 2));
    // The seat is centred on x 30 and ends at 32, so this pixel, red a moment ago, is the first
    // one it leaves bare.
    EXPECT_TRUE(ge::test::near(pixelAt(32, 23), background, 2)) << "the pet is gone";
}

}  // namespace
}  // namespace armature::test
