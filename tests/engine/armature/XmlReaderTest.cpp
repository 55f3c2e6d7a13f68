// The XML reader: attribute names, its own units and conversions, key frames
// relative to the parent bone's, and references that do not resolve.
#include <gtest/gtest.h>

#include <string>

#include "engine/armature/ArmatureTestSupport.h"

namespace armature::test {
namespace {

using XmlReaderTest = ArmatureReaderTest;

// A document of armature "a" (bones "p" and, under it, "c") and one movement
// "m" holding `tracks`.
std::string document(const std::string& tracks, const std::string& version = "2.0") {
    // `tracks` is pasted in as it stands, so a caller may close "m" inside it and open further
    // movements, as long as the last one is left open for the closing tag here. The default
    // version selects the attribute names with the "ge_" prefix.
    return R"(<skeleton version=")" + version + R"(">
      <armatures><armature name="a"><b name="p"/><b name="c" parent="p"/></armature></armatures>
      <animations><animation name="a"><mov name="m" dr="20">)" + tracks +
           R"(</mov></animation></animations></skeleton>)";
}

TEST_F(XmlReaderTest, EveryAttributeFillsItsField) {
    // The values are chosen to differ from those a record has when nothing is read, so that an
    // attribute which is passed over shows up as a failed check.
    readXml(R"(<skeleton version="2.0">
      <armatures><armature name="a">
        <b name="p" z="4" x="9"><d name="s.png"/><d name="inner" isArmature="1"/><d name="zero" isArmature="0"/></b>
        <b name="c" parent="p"/>
      </armature></armatures>
      <animations><animation name="a">
        <mov name="m" dr="30" to="4" drTW="20" lp="0" twE="9">
          <b name="p" sc="2.5" dl="1.5">
            <f mov="run" evt="boom" sd="s" sdE="e" tweenFrame="false" ge_x="6" ge_y="7" cX="0.5" cY="1.5"
               kX="10" kY="20" dr="8" dI="1" z="3" twR="2" bd="8" twE="12">
              <colorTransform a="10" r="20" g="30" b="40"/>
            </f>
          </b>
        </mov>
      </animation></animations>
      <TextureAtlas><SubTexture name="t" width="40" height="30" ge_pX="10" ge_pY="6">
        <con><con_vt x="1" y="2"/><con_vt x="3" y="4"/></con></SubTexture></TextureAtlas>
    </skeleton>)");
    ArmatureData* armature = armatureNamed("a");
    ASSERT_NE(armature, nullptr);
    // The record gets the reader's own 0.1 and not the document's "2.0". The document's version
    // only decides which attribute names are read.
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);
    BoneData* bone = armature->getBoneData("p");
    EXPECT_EQ(bone->zOrder, 4);
    EXPECT_FLOAT_EQ(bone->x, 0.0f) << "bones have no rest transform here";
    ASSERT_EQ(bone->displayDataList.size(), 3);
    // An entry without isArmature and one with isArmature="0" both give type 0. Only the "1" in
    // between makes an ArmatureDisplayData, which the cast confirms by its class.
    EXPECT_EQ(bone->displayDataList.at(0)->displayType, 0);
    EXPECT_EQ(bone->displayDataList.at(0)->displayName, "s.png");
    EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(bone->displayDataList.at(1)), nullptr);
    EXPECT_EQ(bone->displayDataList.at(1)->displayName, "inner");
    EXPECT_EQ(bone->displayDataList.at(2)->displayType, 0);
    EXPECT_EQ(armature->getBoneData("c")->parentName, "p");

    MovementData* m = animationNamed("a")->getMovement("m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->duration, 30);
    EXPECT_EQ(m->durationTo, 4);
    EXPECT_EQ(m->durationTween, 20);
    EXPECT_FALSE(m->loop);
    EXPECT_EQ(m->tweenEasing, 9);
    MovementBoneData* t = m->getMovementBoneData("p");
    EXPECT_FLOAT_EQ(t->scale, 2.5f);
    // Delays count from 1 in the document and from 0 in the record: 1.5 - 1 = 0.5.
    EXPECT_FLOAT_EQ(t->delay, 0.5f);
    // One <f> gives two frames. The reader adds a last one at the end of the track, so the final
    // key frame has something to run towards. The track's duration is the sum of its frames'
    // durations, here 8.
    ASSERT_EQ(t->frameList.size(), 2) << "a closing frame follows";
    EXPECT_FLOAT_EQ(t->duration, 8.0f);
    FrameData* f = t->getFrameData(0);
    EXPECT_EQ(f->movementName, "run");
    EXPECT_EQ(f->eventName, "boom");
    EXPECT_EQ(f->soundName, "s");
    EXPECT_EQ(f->soundEffectName, "e");
    EXPECT_FALSE(f->isTween);
    EXPECT_FLOAT_EQ(f->x, 6.0f);
    // The document's y axis points the other way, so y changes sign: 7 becomes -7. The contour
    // points further down follow the same rule.
    EXPECT_FLOAT_EQ(f->y, -7.0f);
    EXPECT_FLOAT_EQ(f->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(f->scaleY, 1.5f);
    // Skews are degrees in the document and radians in the record. Only skewY is also negated: 10
    // degrees become about 0.175, and 20 become about -0.349.
    EXPECT_FLOAT_EQ(f->skewX, 10 * 0.017453292f);
    EXPECT_FLOAT_EQ(f->skewY, 20 * -0.017453292f);
    EXPECT_EQ(f->duration, 8);
    EXPECT_EQ(f->displayIndex, 1);
    EXPECT_EQ(f->zOrder, 3);
    EXPECT_FLOAT_EQ(f->tweenRotate, 2.0f);
    EXPECT_EQ(f->blendFunc, (ge::BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_EQ(f->tweenEasing, 12);
    EXPECT_TRUE(f->useColorInfo);
    // Without a percentage the offset is the whole value, so a="10" gives 10.
    EXPECT_EQ(f->a, 10);
    EXPECT_EQ(f->b, 40);
    FrameData* closing = t->getFrameData(1);
    // The closing frame starts where the last one ends, 0 + 8, and repeats its values, as the x of
    // 6 shows.
    EXPECT_EQ(closing->frameIndex, 8);
    EXPECT_FLOAT_EQ(closing->x, 6.0f);

    TextureData* texture = textureNamed("t");
    ASSERT_NE(texture, nullptr);
    // The pivot is turned into a fraction of the region, with y measured from the other edge: 10 /
    // 40 = 0.25 and (30 - 6) / 30 = 0.8.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.8f);
    EXPECT_FLOAT_EQ(texture->width, 0.0f) << "the size only places the pivot";
    const auto& vertices = texture->contourDataList.at(0)->vertexList;
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_TRUE(vertices[0].equals(ge::Vec2(1, -2)));
    EXPECT_TRUE(vertices[1].equals(ge::Vec2(3, -4)));
}

TEST_F(XmlReaderTest, ConversionsOfSingleAttributes) {
    struct Case {
        const char* attributes;
        // Picks the one value a row is about and turns it into a float, so that integers, flags
        // and GL constants share a table. The lambdas capture nothing and so convert to a plain
        // function pointer.
        float (*field)(FrameData*, MovementBoneData*);
        float expected;
    };
    // For easing, "NaN" and text that is no number give 0, while 2 is raised to 3 and 5 comes
    // through unchanged. A position or duration that does not parse keeps the record's value, 0
    // for x and 1 for dr. Tweening is on unless it is switched off, and "1" leaves it on.
    const Case cases[] = {
        {R"(twE="NaN")", [](FrameData* f, MovementBoneData*) { return float(f->tweenEasing); }, 0},
        {R"(twE="2")", [](FrameData* f, MovementBoneData*) { return float(f->tweenEasing); }, 3},
        {R"(twE="5")", [](FrameData* f, MovementBoneData*) { return float(f->tweenEasing); }, 5},
        {R"(twE="fast")", [](FrameData* f, MovementBoneData*) { return float(f->tweenEasing); }, 0},
        {R"(kY="90")", [](FrameData* f, MovementBoneData*) { return f->skewY; }, -1.5707963f},
        {R"(bd="3")", [](FrameData* f, MovementBoneData*) { return float(f->blendFunc.src); }, GL_DST_COLOR},
        {R"(bd="5")", [](FrameData* f, MovementBoneData*) { return float(f->blendFunc.dst); }, GL_ONE_MINUS_SRC_COLOR},
        {R"(bd="4")", [](FrameData* f, MovementBoneData*) { return float(f->blendFunc.dst); }, GL_ONE_MINUS_SRC_ALPHA},
        {R"(ge_x="oops")", [](FrameData* f, MovementBoneData*) { return f->x; }, 0},
        {R"(dr="x")", [](FrameData* f, MovementBoneData*) { return float(f->duration); }, 1},
        {R"(tweenFrame="1")", [](FrameData* f, MovementBoneData*) { return float(f->isTween); }, 1},
    };
    for (const Case& c : cases) {
        // Every row uses the same names, so the previous row's armature and animation have to go
        // before the next document is read.
        ArmatureDataManager::destroyInstance();
        readXml(document(std::string(R"(<b name="p"><f )") + c.attributes + "/></b>"));
        MovementBoneData* t = track("m", "p");
        ASSERT_NE(t, nullptr) << c.attributes;
        EXPECT_FLOAT_EQ(c.field(t->getFrameData(0), t), c.expected) << c.attributes;
    }
}

TEST_F(XmlReaderTest, MovementAttributes) {
    // The text closes the movement "m" that document() opened, adds "n" and "o" whole, and leaves
    // "q" open for document() to close. "m" itself ends up empty.
    readXml(document(R"(</mov><mov name="n" twE="2" lp="1"><b name="p" dl="3"/></mov>
                        <mov name="o" twE="NaN" lp="x"><b name="p" dl="0.5"/></mov><mov name="q"><b name="p" dl="0"/>)"));
    AnimationData* animation = animationNamed("a");
    // A movement's easing goes through the same conversion as a frame's: 2 becomes 3, and "NaN"
    // becomes 0.
    EXPECT_EQ(animation->getMovement("n")->tweenEasing, 3);
    EXPECT_TRUE(animation->getMovement("n")->loop);
    EXPECT_EQ(animation->getMovement("o")->tweenEasing, 0);
    EXPECT_TRUE(animation->getMovement("o")->loop) << "a loop flag that does not parse is left alone";
    // A delay above 0 counts from 1.
    EXPECT_FLOAT_EQ(animation->getMovement("n")->getMovementBoneData("p")->delay, 2.0f);
    // Any delay above 0 loses 1, even one below 1, so 0.5 - 1 gives -0.5. A delay of exactly 0 is
    // exempt and stays 0 where it would otherwise become -1.
    EXPECT_FLOAT_EQ(animation->getMovement("o")->getMovementBoneData("p")->delay, -0.5f);
    EXPECT_FLOAT_EQ(animation->getMovement("q")->getMovementBoneData("p")->delay, 0.0f);
    // No frames, no closing frame.
    EXPECT_TRUE(animation->getMovement("q")->getMovementBoneData("p")->frameList.empty());
}

TEST_F(XmlReaderTest, ColorTransformAddsPercentagesToOffsets) {
    readXml(document(R"(<b name="p"><f><colorTransform a="50" aM="10"/></f>
                        <f><colorTransform r="-20" rM="40" gM="100" g="0"/></f></b>)"));
    FrameData* first = track("m", "p")->getFrameData(0);
    // A percentage counts 2.55 for each point and the offset is added to it: 10 x 2.55 + 50 =
    // 75.5, which is cut to 75.
    EXPECT_EQ(first->a, 75);
    // A channel with neither attribute keeps 100. The percentage counts as 0 when it is absent, so
    // nothing is added to that.
    EXPECT_EQ(first->r, 100);
    EXPECT_EQ(first->g, 100);
    EXPECT_EQ(first->b, 100);
    FrameData* second = track("m", "p")->getFrameData(1);
    // 40 x 2.55 = 102, and the offset of -20 brings it to 82.
    EXPECT_EQ(second->r, 82);
    // 100 x 2.55 is a hair below 255 in double precision, and truncates.
    EXPECT_EQ(second->g, 254);
}

TEST_F(XmlReaderTest, OlderVersionsUseThePlainAttributeNames) {
    readXml(R"(<skeleton version="1.5"><armatures><armature name="a"><b name="p"/></armature></armatures>
      <animations><animation name="a"><mov name="m"><b name="p"><f x="3" ge_x="9" y="4"/></b></mov></animation></animations>
      <TextureAtlas><SubTexture name="t" width="40" height="120" pX="10" pY="30" ge_pX="1"/></TextureAtlas></skeleton>)");
    FrameData* f = track("m", "p")->getFrameData(0);
    // Below version 2.0 the plain names count and the "ge_" ones are ignored, even where both are
    // present: x is 3 and not 9.
    EXPECT_FLOAT_EQ(f->x, 3.0f);
    EXPECT_FLOAT_EQ(f->y, -4.0f);
    // The pivot is worked out as in newer documents, only from pX and pY: 10 / 40 = 0.25 and (120
    // - 30) / 120 = 0.75. Reading ge_pX would have given 0.025.
    EXPECT_FLOAT_EQ(textureNamed("t")->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(textureNamed("t")->pivotY, 0.75f);
}

TEST_F(XmlReaderTest, FramesComeBackRelativeToTheParentsFrameOfTheirTime) {
    // The parent sits at x 0 for frames 0 to 9, then at x 100; the child
    // stays at x 100 in the armature's space.
    readXml(document(R"(<b name="c"><f ge_x="100" dr="5"/><f ge_x="100" dr="5"/><f ge_x="100" dr="10"/></b>
                        <b name="p"><f ge_x="0" dr="10"/><f ge_x="100" dr="10"/></b>)"));
    // The child's track comes before its parent's in this document, so the result must not depend
    // on the parent having been read first.
    MovementBoneData* child = track("m", "c");
    ASSERT_EQ(child->frameList.size(), 4);
    // The child's frames start at 0, 5 and 10. The first two fall in the parent's frame at x 0, so
    // 100 - 0 = 100. The third falls in the one at x 100, so 100 - 100 = 0, and the closing frame
    // repeats it.
    const float xs[] = {100, 100, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(child->getFrameData(i)->x, xs[i], 1e-4) << "frame " << i;
    EXPECT_FLOAT_EQ(track("m", "p")->getFrameData(1)->x, 100.0f) << "the parent itself is not moved";
}

TEST_F(XmlReaderTest, ParentRotationIsTakenOut) {
    // Parent at (10, 0) turned a quarter; the child at (10, -5) turned alike.
    readXml(document(R"(<b name="p"><f ge_x="10" ge_y="0" kX="90" kY="90"/></b>
                        <b name="c"><f ge_x="10" ge_y="5" kX="90" kY="90" cX="2"/></b>)"));
    FrameData* f = track("m", "c")->getFrameData(0);
    // The child lies at (0, -5) from the parent. Turning that back by the parent's quarter turn
    // gives (5, 0): the distance of 5 stays, only the direction changes.
    EXPECT_NEAR(f->x, 5.0f, 1e-4);
    EXPECT_NEAR(f->y, 0.0f, 1e-4);
    // Both bones are skewed by the same amount, so nothing is left once the parent's skew is taken
    // off. The parent's scale is 1 in both directions, so the child's 2 and 1 come through as
    // written.
    EXPECT_NEAR(f->skewX, 0.0f, 1e-4);
    EXPECT_NEAR(f->skewY, 0.0f, 1e-4);
    EXPECT_NEAR(f->scaleX, 2.0f, 1e-4);
    EXPECT_NEAR(f->scaleY, 1.0f, 1e-4);
}

TEST_F(XmlReaderTest, LongTracksSaturateTheirIndices) {
    readXml(document(R"(<b name="p"><f dr="2147483647"/><f dr="2147483647"/><f><colorTransform aM="2147483647"/></f></b>
                        <b name="c"><f dr="2147483647"/><f/></b>)"));
    MovementBoneData* t = track("m", "p");
    // Three frames and the closing one.
    ASSERT_EQ(t->frameList.size(), 4);
    // The second frame starts exactly at the largest int, 0 + 2147483647. The third would start at
    // twice that, which no longer fits, so its index is held at the limit instead of wrapping to a
    // negative number.
    EXPECT_EQ(t->getFrameData(1)->frameIndex, 2147483647);
    EXPECT_EQ(t->getFrameData(2)->frameIndex, 2147483647);
    // A colour is held at the limit in the same way: 2147483647 x 2.55 + 100 is far too large for
    // an int.
    EXPECT_EQ(t->getFrameData(2)->a, 2147483647);
    // The child's frame is at the limit too, so the search for the parent's frame of the same time
    // also has to cope with indices of this size.
    EXPECT_EQ(track("m", "c")->getFrameData(1)->frameIndex, 2147483647);
}

TEST_F(XmlReaderTest, ABonesSecondTrackIsPassedOver) {
    readXml(document(R"(<b name="p"><f ge_x="1"/></b><b name="p"><f ge_x="2"/></b><b name="c"><f ge_x="3"/></b>)"));
    // The first track of a name is the one that counts, so x is 1 and not 2. The reader then goes
    // on with the next track, which is why "c" is still there.
    EXPECT_FLOAT_EQ(track("m", "p")->getFrameData(0)->x, 1.0f);
    EXPECT_NE(track("m", "c"), nullptr);
}

TEST_F(XmlReaderTest, ReferencesThatDoNotResolveAreSkippedWithALogLine) {
    const std::string out = logged([&] {
        readXml(R"(<skeleton version="2.0"><armatures><armature name="a"><b name="p"/></armature></armatures>
          <animations><animation name="ghost"><mov name="m"/></animation>
                      <animation name="a"><mov name="m"><b name="nobody"><f/></b><b name="p"><f/></b></mov></animation>
          </animations></skeleton>)",
                "refs.xml");
    });
    // No armature is called "ghost", so there are no bones its tracks could belong to, and the
    // whole animation is left out.
    EXPECT_EQ(animationNamed("ghost"), nullptr);
    EXPECT_NE(out.find("ghost"), std::string::npos) << out;
    // Here only the one track is dropped. Its neighbour "p" in the same movement is still read, so
    // one wrong bone name does not cost the rest of the movement.
    EXPECT_EQ(track("m", "nobody"), nullptr);
    EXPECT_NE(out.find("nobody"), std::string::npos) << out;
    EXPECT_NE(track("m", "p"), nullptr);
}

TEST_F(XmlReaderTest, AnAnimationWithoutANameAnimatesTheArmatureWithoutOne) {
    readXml(R"(<skeleton><armatures><armature><b name="p"/></armature></armatures>
                 <animations><animation><mov name="m"><b name="p"/></mov></animation></animations></skeleton>)");
    // A missing name reads as the empty string for the armature and the animation alike. The
    // animation therefore finds its armature in the usual way, under "".
    ASSERT_NE(animationNamed(""), nullptr);
    EXPECT_NE(animationNamed("")->getMovement("m")->getMovementBoneData("p"), nullptr);
}

TEST_F(XmlReaderTest, MissingAttributesKeepTheRecordsValues) {
    readXml(R"(<skeleton><armatures><armature name="a"><b name="p"><d/></b></armature></armatures>
      <animations><animation name="a"><mov name="m"><b name="p"><f/></b></mov></animation></animations>
      <TextureAtlas><SubTexture/></TextureAtlas></skeleton>)");
    BoneData* bone = armatureNamed("a")->getBoneData("p");
    EXPECT_EQ(bone->parentName, "");
    EXPECT_EQ(bone->zOrder, 0);
    ASSERT_EQ(bone->displayDataList.size(), 1);
    EXPECT_EQ(bone->displayDataList.at(0)->displayType, 0);
    EXPECT_EQ(bone->displayDataList.at(0)->displayName, "");
    MovementData* m = animationNamed("a")->getMovement("m");
    // A movement loops unless the document says otherwise.
    EXPECT_TRUE(m->loop);
    EXPECT_EQ(m->duration, 0);
    EXPECT_EQ(m->tweenEasing, 0);
    MovementBoneData* t = m->getMovementBoneData("p");
    // The scale has to start at 1 and not 0, since a track without the attribute should run at its
    // normal length.
    EXPECT_FLOAT_EQ(t->scale, 1.0f);
    EXPECT_FLOAT_EQ(t->delay, 0.0f);
    FrameData* f = t->getFrameData(0);
    EXPECT_FLOAT_EQ(f->x, 0.0f);
    EXPECT_FLOAT_EQ(f->scaleX, 1.0f);
    EXPECT_EQ(f->duration, 1);
    EXPECT_TRUE(f->isTween);
    EXPECT_FALSE(f->useColorInfo);
    EXPECT_EQ(f->blendFunc, ge::BlendFunc::ALPHA_PREMULTIPLIED);
    // A frame without dr lasts 1, so the closing frame comes at index 0 + 1.
    EXPECT_EQ(t->getFrameData(1)->frameIndex, 1);
    // A region without a size keeps the centred anchor.
    TextureData* texture = textureNamed("");
    ASSERT_NE(texture, nullptr);
    // Width and height are 0 here, and the pivot is a fraction of them, so there is nothing to
    // divide by and the values of the new record stay.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.5f);
}

TEST_F(XmlReaderTest, NestingBeyondTheParsersLimitReadsNothing) {
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<n>";
    // The armature is complete before the nesting begins, and yet it is not registered: a document
    // that fails to parse is dropped whole, not kept up to the point of the error.
    logged([&] { readXml(R"(<skeleton><armatures><armature name="a"/></armatures>)" + deep); });
    EXPECT_TRUE(registry()->getArmatureDatas().empty());
}

TEST_F(XmlReaderTest, DocumentsWithoutContentRegisterNothing) {
    // In turn: no text at all, a tag that breaks off, a root with nothing in it, and a declaration
    // without a root. The registry is not emptied in between, so anything a text left behind would
    // fail the later rounds as well.
    for (const char* text : {"", "<skeleton", "<skeleton version=\"2.0\"/>", "<?xml version=\"1.0\"?>"}) {
        logged([&] { readXml(text); });
        EXPECT_TRUE(registry()->getArmatureDatas().empty()) << text;
        EXPECT_TRUE(registry()->getTextureDatas().empty()) << text;
    }
}

}  // namespace
}  // namespace armature::test
