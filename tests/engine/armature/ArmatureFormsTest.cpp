// One armature written by the generator in every form loads into the same
// records, with its sprite sheet in the sprite-frame cache.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "armature/ArmatureDataManager.h"
#include "base/RefPtr.h"
#include "engine/armature/ArmatureCompare.h"
#include "engine/armature/ArmatureTestSupport.h"
#include "sprites/Sprite.h"

namespace armature::test {
namespace {

using ge::RefPtr;

// Registry names carry no extension, while the sprite-frame cache knows the same pictures as
// "body.png" and so on.
const char* const kTextureNames[] = {"body", "head", "head_hit", "arm", "sword"};

// The references keep the records alive after the registry they came from is destroyed, so that
// two loads can be compared side by side.
struct Loaded {
    RefPtr<ArmatureData> armature;
    RefPtr<AnimationData> animation;
    std::map<std::string, RefPtr<TextureData>> textures;
};

class ArmatureFormsTest : public ArmatureSheetTest {
protected:
    // The records one file registers, held beyond the registry's life.
    static Loaded load(const std::string& file) {
        // Every form registers the same names, so the registry is emptied first; otherwise a
        // record left by an earlier load could be taken for one of this file's.
        ArmatureDataManager::destroyInstance();
        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        manager->addArmatureFileInfo(fixture(file));
        Loaded loaded;
        loaded.armature = manager->getArmatureData("knight");
        loaded.animation = manager->getAnimationData("knight");
        // A texture the file does not register is kept as a null entry, so each Loaded has the
        // same keys.
        for (const char* name : kTextureNames) loaded.textures[name] = manager->getTextureData(name);
        return loaded;
    }

    // Walks the textures of `a` and looks each up in `b`; the lookup would throw on a missing key,
    // which cannot happen between two results of load().
    static std::vector<std::string> differences(const Loaded& a, const Loaded& b, const CompareOptions& options) {
        RecordDiff diff(options);
        diff.armature(a.armature.get(), b.armature.get());
        diff.animation(a.animation.get(), b.animation.get());
        for (const auto& entry : a.textures) diff.texture(entry.second.get(), b.textures.at(entry.first).get());
        return diff.differences;
    }

    static std::string lines(const std::vector<std::string>& list) {
        std::string out;
        for (const std::string& line : list) out += line + "\n";
        return out;
    }
};

class SameRecordsTest : public ArmatureFormsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SameRecordsTest, MatchTheExportJsonFormFieldByField) {
    const Loaded reference = load("knight.ExportJson");
    ASSERT_TRUE(reference.armature && reference.animation);
    // Without these counts, two loads that both came out empty would compare as equal and the test
    // would pass.
    ASSERT_EQ(reference.armature->boneDataMap.size(), 5);
    ASSERT_EQ(reference.animation->movementNames.size(), 2u);
    // This destroys the registry the reference came from; the reference stays usable only through
    // the pointers it holds.
    const Loaded other = load(GetParam());
    const std::vector<std::string> found = differences(reference, other, CompareOptions());
    EXPECT_TRUE(found.empty()) << lines(found);
}

INSTANTIATE_TEST_SUITE_P(Forms, SameRecordsTest, ::testing::Values("knight.json", "knight.csb", "knight.z.csb"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names may not contain dots, so "knight.z.csb" becomes
                             // "knight_z_csb".
                             for (char& c : name) {
                                 if (c == '.') c = '_';
                             }
                             return name;
                         });

TEST_F(ArmatureFormsTest, XmlFormMatchesOnEverythingItCarries) {
    const Loaded reference = load("knight.ExportJson");
    const Loaded xml = load("knight.xml");
    CompareOptions options;
    // Parent-relative key frames pass through two matrix conversions.
    options.tolerance = 1e-5f;
    // Each option set to false leaves one group of fields out of the comparison, because the XML
    // form does not carry it the way the reference does. Whatever is not switched off here must
    // still match.
    options.armatureVersion = false;
    options.boneRest = false;
    options.skins = false;
    options.particleDisplays = false;
    options.movementScale = false;
    options.easingParams = false;
    options.textureSize = false;
    options.keyFrameTiming = false;
    const std::vector<std::string> found = differences(reference, xml, options);
    EXPECT_TRUE(found.empty()) << lines(found);
}

// The sheet's frames, where the generator placed them, and the pixels they
// show: the JSON form pairs the sheet with its compressed PVR texture, the
// binary form with its PNG.
class SheetTest : public ArmatureFormsTest, public ::testing::WithParamInterface<const char*> {};

// Only the cache filled by load() is used; the returned records are dropped at once. All five
// sprites are drawn in a single pass, and then the centre of each is compared with its fill colour
// laid over the background.
TEST_P(SheetTest, SheetFramesAreCachedAndDraw) {
    load(GetParam());
    ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
    struct Expected {
        const char* name;
        int w, h;
        ge::test::RGBA colour;  // straight alpha
        int x, y;               // where the sprite's bottom-left goes
    };
    // The positions keep the sprites one pixel apart: body ends at x 25 and head starts at 26, and
    // the second row starts at y 35, above body's top at 33. A new entry must not overlap these or
    // cover pixel (63, 63), where the background is read.
    const Expected frames[] = {
        {"body.png", 24, 32, {200, 60, 40, 255}, 1, 1},
        {"head.png", 16, 16, {240, 200, 150, 255}, 26, 1},
        {"head_hit.png", 16, 16, {255, 90, 90, 128}, 43, 1},
        {"arm.png", 8, 20, {60, 90, 200, 255}, 1, 35},
        {"sword.png", 6, 28, {210, 210, 220, 255}, 10, 35},
    };
    ge::Scene* scene = runScene();
    const ge::test::RGBA background = pixelAt(63, 63);
    // Premultiplied colour over the background.
    auto over = [&](const ge::test::RGBA& c) {
        ge::test::RGBA out;
        // An opaque colour comes out unchanged. For head_hit with alpha 128, red becomes (255 x
        // 128 + background x 127) / 255, so half the background shows through; blending with the
        // wrong alpha mode would miss this by far more than the tolerance of 2.
        for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>((c[i] * c[3] + background[i] * (255 - c[3])) / 255);
        out[3] = 255;
        return out;
    };
    for (const Expected& e : frames) {
        ge::SpriteFrame* frame = cache->getSpriteFrameByName(e.name);
        ASSERT_NE(frame, nullptr) << e.name;
        EXPECT_EQ(frame->getRect().size.width, e.w) << e.name;
        EXPECT_EQ(frame->getRect().size.height, e.h) << e.name;
        ge::Sprite* sprite = ge::Sprite::createWithSpriteFrame(frame);
        sprite->setAnchorPoint(ge::Vec2(0, 0));
        sprite->setPosition(ge::Vec2(e.x, e.y));
        scene->addChild(sprite);
    }
    pass();
    for (const Expected& e : frames) {
        // For body this is (1 + 12, 1 + 16) = (13, 17), well away from edges where filtering could
        // mix in a neighbour.
        const ge::test::RGBA centre = pixelAt(e.x + e.w / 2, e.y + e.h / 2);
        EXPECT_TRUE(ge::test::near(centre, over(e.colour), 2)) << e.name << " " << ::testing::PrintToString(centre);
    }
}

INSTANTIATE_TEST_SUITE_P(Textures, SheetTest, ::testing::Values("knight.ExportJson", "knight.csb"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("csb") != std::string::npos ? "Png" : "PvrGez";
                         });

TEST_F(ArmatureFormsTest, UnloadingTheFileDropsItsRecordsAndSheet) {
    const std::string path = fixture("knight.ExportJson");
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    manager->addArmatureFileInfo(path);
    ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
    ge::SpriteFrame* body = cache->getSpriteFrameByName("body.png");
    ASSERT_NE(body, nullptr);
    // Temporary references still waiting in the autorelease pool would inflate the count checked
    // next.
    drainPool();
    // The cache's reference and the armature files' one.
    EXPECT_EQ(body->getReferenceCount(), 2u);
    EXPECT_EQ(manager->getTextureDatas().size(), 5);

    manager->removeArmatureFileInfo(path);
    // The frame is looked up by name again because `body` must not be used from here on: the test
    // holds no reference of its own, and both counted above are given up by the removal.
    EXPECT_EQ(cache->getSpriteFrameByName("body.png"), nullptr);
    EXPECT_TRUE(manager->getArmatureDatas().empty());
    EXPECT_TRUE(manager->getAnimationDatas().empty());
    EXPECT_TRUE(manager->getTextureDatas().empty());
    // The path must be forgotten too, or the second read below could be skipped as already done.
    EXPECT_FALSE(manager->hasRelativeData(path));

    // Read again, sheet and all.
    manager->addArmatureFileInfo(path);
    EXPECT_NE(manager->getArmatureData("knight"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("body.png"), nullptr);
}

// Read without its sheet, a file registers its records alone: no frame and
// no texture until the caller adds the sheet, and then only the cache holds
// the frames, so that letting the sheet go frees them.
TEST_F(ArmatureFormsTest, AFileReadWithoutItsSheetLeavesTheSheetToTheCaller) {
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // The second argument keeps the sheet out; texture records are still registered, as they come
    // from the armature file itself.
    manager->addArmatureFileInfo(fixture("knight.ExportJson"), false);
    EXPECT_NE(manager->getArmatureData("knight"), nullptr);
    EXPECT_EQ(manager->getTextureDatas().size(), 5);
    ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
    EXPECT_EQ(cache->getSpriteFrameByName("body.png"), nullptr);
    // Checked by the key the texture would have, its full path, to show that the image was not
    // loaded either.
    EXPECT_EQ(textures()->getTextureForKey(fixture("knight0.pvr.gez")), nullptr);

    cache->addSpriteFramesWithFile(fixture("knight0.plist"));
    ge::SpriteFrame* body = cache->getSpriteFrameByName("body.png");
    ASSERT_NE(body, nullptr);
    drainPool();
    // One less than after a full load, where the armature files hold a reference too. A second one
    // here would keep the frame alive after the caller lets the sheet go.
    EXPECT_EQ(body->getReferenceCount(), 1u) << "the cache's reference only";
}

}  // namespace
}  // namespace armature::test
