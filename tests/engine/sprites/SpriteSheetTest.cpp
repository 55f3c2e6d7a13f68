// Sprite sheets of formats 0 to 3 read into the sprite-frame cache and drawn
// pixel for pixel, with rotation, trim and flips.
#include <gtest/gtest.h>

#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "SheetFixtures.h"

namespace ge::test {
namespace {

// WithParamInterface is mixed in beside SpriteTest, which already brings the gtest fixture base,
// so each format gets its own scratch folder and a frame cache emptied in TearDown.
class SheetFormatTest : public SpriteTest, public ::testing::WithParamInterface<int> {
protected:
    // Writes sheet.png and sheet.plist (no metadata except the format).
    std::string writeSheet(int format, const std::vector<SheetFrame>& frames) {
        // The plist names no texture, so the cache has to derive the image from the plist's own
        // name. Both files must therefore keep the base name "sheet" and lie in the same folder.
        writePng("sheet.png", kSheetWidth, kSheetHeight, sheetPixels(frames));
        return writeText("sheet.plist", sheetPlist(format, frames, plistInt("format", format)));
    }
};

TEST_P(SheetFormatTest, FramesKeepTheirGeometry) {
    const int format = GetParam();
    const auto frames = sheetFrames(format);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(writeSheet(format, frames));
    for (const SheetFrame& f : frames) {
        SCOPED_TRACE(f.name);
        SpriteFrame* frame = cache->getSpriteFrameByName(f.name);
        ASSERT_NE(frame, nullptr);
        // The rect holds the upright size even for a rotated frame. The drawing test uses the same
        // w and h as the size on screen, and only the rotated flag tells how the pixels lie in the
        // sheet.
        EXPECT_TRUE(frame->getRect().equals(Rect(f.x, f.y, f.w, f.h)));
        EXPECT_EQ(frame->isRotated(), f.rotated);
        EXPECT_TRUE(frame->getOffset().equals(Vec2(f.offX, f.offY)));
        EXPECT_TRUE(frame->getOriginalSize().equals(Size(f.ow, f.oh)));
        ASSERT_NE(frame->getTexture(), nullptr);
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), kSheetWidth);
        // Only format 3 carries aliases. An alias has to lead to the very same frame object, not
        // to an equal copy, and in the older formats the aliased name must stay unknown.
        if (format == 3) {
            EXPECT_EQ(cache->getSpriteFrameByName(f.name + "_a"), frame);
            EXPECT_EQ(cache->getSpriteFrameByName(f.name + "_b"), frame);
        } else {
            EXPECT_EQ(cache->getSpriteFrameByName(f.name + "_a"), nullptr);
        }
    }
}

// Draws each frame three times, plain, flipped in x and flipped in y, then compares the screen
// with the colours that the fixture painted into the sheet. The expected place and colour are
// worked out here from the frame's numbers, independently of the sprite's own quad.
TEST_P(SheetFormatTest, FramesDrawPixelExactWithFlips) {
    const int format = GetParam();
    const auto frames = sheetFrames(format);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(writeSheet(format, frames));
    Scene* scene = runScene();

    struct Placed {
        int frame;
        bool flipX, flipY;
        int px, py;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        // One column per frame and one row per flip. Frame 1 flipped in y, for example, goes to x
        // = 2 + 15 = 17 and y = 2 + 40 = 42. The gaps leave room for the border that is checked
        // around each sprite.
        for (int flip = 0; flip < 3; ++flip) placed.push_back({i, flip == 1, flip == 2, 2 + 15 * i, 2 + 20 * flip});
    }
    for (const Placed& p : placed) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frames[p.frame].name);
        ASSERT_NE(sprite, nullptr);
        // The sheet is loaded from a file and so misses the nearest filtering that makeTexture2D
        // sets. Blended neighbouring texels would break the exact comparison.
        sprite->getTexture()->setAliasTexParameters();
        // With the anchor at the lower left, the position is the corner of the untrimmed frame,
        // which is where the sums for ox and oy start.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(Vec2(p.px, p.py));
        sprite->setFlippedX(p.flipX);
        sprite->setFlippedY(p.flipY);
        scene->addChild(sprite);
    }
    pass();
    // This pixel has to stay clear of every sprite, because it supplies the colour expected around
    // each of them.
    const RGBA background = pixelAt(63, 63);

    for (const Placed& p : placed) {
        const SheetFrame& f = frames[p.frame];
        SCOPED_TRACE(f.name + (p.flipX ? " flipX" : "") + (p.flipY ? " flipY" : ""));
        // The trim offset runs from the centre of the untrimmed frame to the centre of the trimmed
        // one, so half the size difference is added to reach the lower-left corner. An untrimmed
        // width of 10, a trimmed width of 6 and an offset of 1 give 1 + 2 = 3, or -1 + 2 = 1 when
        // flipped. The size difference has to be even, since the integer division would drop half
        // a pixel.
        const int ox = p.px + (p.flipX ? -f.offX : f.offX) + (f.ow - f.w) / 2;
        const int oy = p.py + (p.flipY ? -f.offY : f.offY) + (f.oh - f.h) / 2;
        int wrong = 0;
        // Running from -1 up to and including the size adds a border one pixel wide, so a quad
        // drawn too large or one pixel off is caught as well.
        for (int sy = -1; sy <= f.h; ++sy) {
            for (int sx = -1; sx <= f.w; ++sx) {
                const bool inside = sx >= 0 && sy >= 0 && sx < f.w && sy < f.h;
                // A flip mirrors the source pixel within the trimmed rect: at a width of 6, screen
                // column 0 shows source column 5.
                const RGBA expected = inside ? sheetColour(p.frame, p.flipX ? f.w - 1 - sx : sx,
                                                           p.flipY ? f.h - 1 - sy : sy)
                                             : background;
                const RGBA got = pixelAt(ox + sx, oy + sy);
                // The counter rises on each mismatch but only the first four are printed. A sprite
                // that is entirely wrong thus gives a short log, while the check after the loops
                // still reports the full number.
                if (got != expected && wrong++ < 4) {
                    ADD_FAILURE() << "pixel (" << sx << ", " << sy << ") got " << ::testing::PrintToString(got)
                                  << " expected " << ::testing::PrintToString(expected);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetFormatTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The suffix gives test names such as
                             // "FramesKeepTheirGeometry/Format2". SetUp turns the slash into an
                             // underscore when it names the scratch folder.
                             return "Format" + std::to_string(info.param);
                         });

using SpriteFrameCacheTest = SpriteTest;

TEST_F(SpriteFrameCacheTest, LoadsOnceAndKeepsTheFirstOfSharedNames) {
    const auto frames = sheetFrames(1);
    writePng("a.png", kSheetWidth, kSheetHeight, sheetPixels(frames));
    writePng("b.png", kSheetWidth, kSheetHeight, sheetPixels(frames));
    const std::string a = writeText("a.plist", sheetPlist(1, frames, plistInt("format", 1)));
    auto moved = frames;
    // Only the x of the first frame differs between the two sheets, so the rect shows later which
    // of them supplied "plain".
    moved[0].x = 30;
    const std::string b = writeText("b.plist", sheetPlist(1, moved, plistInt("format", 1)));

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(a);
    // Drops the references still waiting in the autorelease pool, so the count of 1 below is the
    // cache's own.
    drainPool();
    SpriteFrame* first = cache->getSpriteFrameByName("plain");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // Loading the same file again must neither replace the frame nor add a reference to it.
    cache->addSpriteFramesWithFile(a);
    EXPECT_EQ(cache->getSpriteFrameByName("plain"), first);
    EXPECT_EQ(first->getReferenceCount(), 1u);

    cache->addSpriteFramesWithFile(b);
    EXPECT_EQ(cache->getSpriteFrameByName("plain"), first);
    // The x of 1 comes from the first sheet; the second would have given 30. The second sheet
    // still counts as loaded, although all its names were already taken.
    EXPECT_EQ(first->getRect().origin.x, 1.0f);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(b));
}

TEST_F(SpriteFrameCacheTest, TextureIsFoundBesideThePlist) {
    const auto frames = sheetFrames(2);
    // Neither writePng nor writeText creates folders, so the subfolder has to exist before they
    // run.
    std::filesystem::create_directories(dir / "ui");
    writePng("ui/panel.png", kSheetWidth, kSheetHeight, sheetPixels(frames));
    // The small image is 4 pixels wide, so the width of a frame's texture tells which file was
    // used.
    writePng("ui/other.png", 4, 4, std::vector<RGBA>(16, RGBA{1, 2, 3, 255}));
    // Each plist gets one frame with a name of its own. If both held "plain", the sheet loaded
    // first would hide the other. This one has no metadata and falls back to panel.png.
    const std::string derived = writeText("ui/panel.plist", sheetPlist(2, {frames[0]}, ""));
    const std::string named =
        writeText("ui/named.plist", sheetPlist(2, {frames[1]}, plistString("textureFileName", "other.png") +
                                                                  plistInt("format", 2)));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(derived);
    cache->addSpriteFramesWithFile(named);
    SpriteFrame* plain = cache->getSpriteFrameByName("plain");
    SpriteFrame* trim = cache->getSpriteFrameByName("trim");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(plain->getTexture()->getPixelsWide(), kSheetWidth);
    EXPECT_EQ(trim->getTexture()->getPixelsWide(), 4);
}

TEST_F(SpriteFrameCacheTest, MissingTextureAddsNothingAndIsRetried) {
    const auto frames = sheetFrames(1);
    const std::string plist = writeText("late.plist", sheetPlist(1, frames, plistInt("format", 1)));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(plist);
    EXPECT_EQ(cache->getSpriteFrameByName("plain"), nullptr);
    // The failed load must not be recorded, or the second call would skip the file just as a
    // repeated load does.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));

    // The image appears under the name derived from late.plist. The same call now succeeds, so the
    // earlier miss has not stuck.
    writePng("late.png", kSheetWidth, kSheetHeight, sheetPixels(frames));
    cache->addSpriteFramesWithFile(plist);
    EXPECT_NE(cache->getSpriteFrameByName("plain"), nullptr);
}

TEST_F(SpriteFrameCacheTest, UnknownFormatAndMissingFramesAddNothing) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    Texture2D* texture = makeSolid("solid", 4, 4, RGBA{255, 255, 255, 255});
    ValueMap frame{{"x", Value(0)}};
    // Format 7 lies outside 0 to 3. The texture is passed in directly, so a missing image cannot
    // be the reason that no frame is added.
    ValueMap unknown{{"frames", Value(ValueMap{{"odd", Value(frame)}})},
                     {"metadata", Value(ValueMap{{"format", Value(7)}})}};
    cache->addSpriteFramesWithDictionary(unknown, texture);
    // This dictionary has no "frames" key at all, and the call has to cope with that.
    cache->addSpriteFramesWithDictionary(ValueMap{{"metadata", Value(ValueMap())}}, texture);
    EXPECT_EQ(cache->getSpriteFrameByName("odd"), nullptr);
}

TEST_F(SpriteFrameCacheTest, RemovingUnusedFramesLetsTheSheetReloadThem) {
    const auto frames = sheetFrames(3);
    writePng("s.png", kSheetWidth, kSheetHeight, sheetPixels(frames));
    const std::string plist = writeText("s.plist", sheetPlist(3, frames, plistInt("format", 3)));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(plist);
    // The frames must be down to the cache's own reference here. References left in the pool would
    // make them look as if they were still in use.
    drainPool();
    SpriteFrame* kept = cache->getSpriteFrameByName("rot");
    kept->retain();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("plain"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("rot"), kept);
    // Dropping even some frames of a sheet clears its loaded mark. Without that the next load
    // would return early and "plain" would stay lost.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));

    cache->addSpriteFramesWithFile(plist);
    drainPool();
    EXPECT_NE(cache->getSpriteFrameByName("plain"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("trim_b"), nullptr);
    // The reload fills in the missing frames and aliases but leaves the held frame in place, so
    // whoever holds it still shares it with the cache.
    EXPECT_EQ(cache->getSpriteFrameByName("rot"), kept);
    // From here only the cache keeps the frame alive, so the pointer must not be used once the
    // file's frames are removed.
    kept->release();

    cache->removeSpriteFramesFromFile(plist);
    EXPECT_EQ(cache->getSpriteFrameByName("plain"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("rot_a"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));
}

TEST_F(SpriteFrameCacheTest, FrameTextureFromFileNameAndClone) {
    const std::string png = writePng("f.png", 8, 4, std::vector<RGBA>(32, RGBA{9, 9, 9, 255}));
    SpriteFrame* byName = SpriteFrame::create(png, Rect(1, 1, 2, 2), true, Vec2(1, -1), Size(4, 4));
    Texture2D* texture = byName->getTexture();
    ASSERT_NE(texture, nullptr);
    // A frame made from a file name gets its texture from the shared texture cache, keyed by the
    // full path, and asking again returns the same object.
    EXPECT_EQ(texture, textures()->getTextureForKey(png));
    EXPECT_EQ(byName->getTexture(), texture);

    // The rect, offset and size all hold different numbers, so a field that the clone dropped or
    // swapped would show.
    SpriteFrame* withTexture = SpriteFrame::createWithTexture(texture, Rect(2, 0, 3, 4), true, Vec2(-1, 2), Size(5, 6));
    SpriteFrame* copy = withTexture->clone();
    ASSERT_NE(copy, withTexture);
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_TRUE(copy->getRectInPixels().equals(withTexture->getRectInPixels()));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_TRUE(copy->getOffsetInPixels().equals(Vec2(-1, 2)));
    EXPECT_TRUE(copy->getOriginalSizeInPixels().equals(Size(5, 6)));
}

}  // namespace
}  // namespace ge::test
