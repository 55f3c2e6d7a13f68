// Particle property lists: the lists made by the particle-plist tool load
// with their embedded picture and draw; keys are read as editors write them;
// broken lists fail cleanly and broken embedded pictures leave the system
// without a texture.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "base/Base64.h"
#include "engine/sprites/SpriteTestSupport.h"
#include "files/PropertyList.h"
#include "renderer/Texture2D.h"
#include "scene/Scene.h"

namespace ge::test {
namespace {

const std::string kToolLists = GE_PARTICLE_PLIST_DIR;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string and no error, so callers have to notice that themselves.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Base64 of the zlib stream of the bytes, as an embedded picture.
std::string embedded(const std::string& bytes) {
    // length works both ways: it goes in as the room available, the worst case from compressBound,
    // and comes out as the bytes really written. The encoding below must therefore use length and
    // not packed.size().
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<unsigned char> packed(length);
    EXPECT_EQ(compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                        static_cast<uLong>(bytes.size()), 9),
              Z_OK);
    char* text = nullptr;
    // The encoder allocates the text and the caller frees it with free. The string is built from
    // the returned size, before the buffer goes.
    const unsigned int size = base64Encode(packed.data(), static_cast<unsigned int>(length), &text);
    std::string result(text, size);
    std::free(text);
    return result;
}

class ParticleListTest : public SpriteTest {
protected:
    // The sparks list of the tool with other embedded picture data.
    std::string sparksWithImageData(const std::string& data) {
        std::string text = readText(kToolLists + "/sparks.plist");
        // The 8 skips the characters of "<string>", so open and close enclose just the data. If
        // the key is missing, the positions found after it mean nothing, which is why the key
        // itself is checked.
        const size_t key = text.find("<key>textureImageData</key>");
        const size_t open = text.find("<string>", key) + 8;
        const size_t close = text.find("</string>", open);
        if (key == std::string::npos || close == std::string::npos) {
            ADD_FAILURE() << "no embedded picture in the tool's list";
            return text;
        }
        // Must be saved before replace, which changes text in place. The list is read afresh on
        // each call, so this is the tool's own data every time.
        originalImageData = text.substr(open, close - open);
        return text.replace(open, close - open, data);
    }

    // Returns the result of writeText, which the tests pass straight to create. A failed
    // conversion is recorded with EXPECT, since ASSERT can't be used in a function that returns a
    // value.
    std::string writeList(const std::string& file, const ValueMap& map) {
        std::string text;
        EXPECT_TRUE(writePropertyList(map, text));
        return writeText(file, text);
    }

    std::string originalImageData;
};

// A system from the list in a running scene for a few frames: it draws its
// particles in one call.
TEST_F(ParticleListTest, ToolListsLoadAndDraw) {
    struct Case {
        const char* file;
        ParticleSystem::Mode mode;
    };
    const Case cases[] = {{"sparks.plist", ParticleSystem::Mode::GRAVITY}, {"swirl.plist", ParticleSystem::Mode::RADIUS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scene* scene = runScene();
        ParticleSystemQuad* system = ParticleSystemQuad::create(kToolLists + "/" + c.file);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getEmitterMode(), c.mode);
        ASSERT_NE(system->getTexture(), nullptr);
        // The picture embedded in the tool's lists is 16 pixels wide, so this shows that it was
        // really unpacked.
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 16);
        EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
        system->setPosition(Vec2(32, 32));
        system->setScale(0.3f);  // the swirl's ring is 60 points wide
        scene->addChild(system);
        for (int i = 0; i < 10; ++i) pass();
        EXPECT_GT(system->getParticleCount(), 0);
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        // Counts pixels whose first channel is above 40; a batch that was submitted but left
        // nothing visible would pass the check before this one and fail here.
        int lit = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) lit += pixelAt(x, y)[0] > 40 ? 1 : 0;
        }
        EXPECT_GT(lit, 10);
        // Takes the system off the screen before the next case, whose batch count must cover its
        // own system alone.
        director->replaceScene(Scene::create());
        pass();
    }
}

TEST_F(ParticleListTest, KeysAreReadAsEditorsWriteThem) {
    // Numbers are given both as integers and as reals, as with the two blend keys, and both must
    // be understood. The keys left out show the defaults: no vertical variance, a yCoordFlipped of
    // 1 and no texture.
    ValueMap map;
    map["maxParticles"] = Value(50);
    map["emitterType"] = Value(1);
    map["particleLifespan"] = Value(2.0);
    map["maxRadius"] = Value(12.7);
    map["minRadius"] = Value(3.5);
    map["rotatePerSecond"] = Value(30.9);
    map["sourcePositionx"] = Value(11.0);
    map["sourcePositiony"] = Value(22.0);
    map["sourcePositionVariancex"] = Value(3.0);
    map["blendFuncSource"] = Value(770.0);
    map["blendFuncDestination"] = Value(1);

    struct Case {
        const char* configName;
        float maxRadius, minRadius, rotatePerSecond;
    };
    // With an empty configName the fractions are kept. With a name they are cut off, not rounded:
    // 12.7 becomes 12, 3.5 becomes 3 and 30.9 becomes 30.
    const Case cases[] = {{"", 12.7f, 3.5f, 30.9f}, {"editor", 12, 3, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configName);
        map["configName"] = Value(c.configName);
        ParticleSystemQuad* system = ParticleSystemQuad::create(writeList("radius.plist", map));
        ASSERT_NE(system, nullptr);
        EXPECT_FLOAT_EQ(system->getStartRadius(), c.maxRadius);
        EXPECT_FLOAT_EQ(system->getEndRadius(), c.minRadius);
        EXPECT_FLOAT_EQ(system->getRotatePerSecond(), c.rotatePerSecond);
        EXPECT_EQ(system->getConfigName(), c.configName);
        EXPECT_TRUE(pointNear(system->getPosition(), 11, 22));  // the node, not the source
        EXPECT_TRUE(pointNear(system->getSourcePosition(), 0, 0));
        EXPECT_TRUE(pointNear(system->getPosVar(), 3, 0));
        // The list has no rate of its own; it follows from 50 particles living 2 seconds each, 50
        // / 2 = 25.
        EXPECT_FLOAT_EQ(system->getEmissionRate(), 25.0f);
        EXPECT_EQ(system->getYCoordFlipped(), 1);
        EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
        EXPECT_EQ(system->getTexture(), nullptr);
        EXPECT_EQ(system->getPlistFile(), (dir / "radius.plist").string());
    }
    // The map still holds everything from the last case, so this key is the only change, and it
    // overrides the default of 1.
    map["yCoordFlipped"] = Value(-1);
    ParticleSystemQuad* flipped = ParticleSystemQuad::create(writeList("flipped.plist", map));
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->getYCoordFlipped(), -1);
}

TEST_F(ParticleListTest, BrokenListsFailCleanly) {
    ValueMap good;
    good["maxParticles"] = Value(10);
    good["particleLifespan"] = Value(1.0);
    // This list has to load, or the null results below would prove nothing: each case differs from
    // it in one key.
    ASSERT_NE(ParticleSystemQuad::create(writeList("good.plist", good)), nullptr);

    struct Case {
        const char* name;
        const char* key;
        int value;
    };
    const Case cases[] = {
        {"unknown emitter type", "emitterType", 2},
        {"negative particle count", "maxParticles", -5},
        {"absurd particle count", "maxParticles", 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one bad value from carrying over to the next.
        ValueMap map = good;
        map[c.key] = Value(c.value);
        EXPECT_EQ(ParticleSystemQuad::create(writeList("bad.plist", map)), nullptr);
    }
    EXPECT_EQ(ParticleSystemQuad::create((dir / "missing.plist").string()), nullptr);
    EXPECT_EQ(ParticleSystemQuad::create(writeText("text.plist", "not a property list")), nullptr);
    std::string cut = readText(kToolLists + "/sparks.plist");
    // Half of a real list starts out valid and then breaks off, so the reader must reject it as a
    // whole and not use what it has read so far.
    cut.resize(cut.size() / 2);
    EXPECT_EQ(ParticleSystemQuad::create(writeText("cut.plist", cut)), nullptr);
}

// A damaged or oversized embedded picture leaves the system without a
// texture; it runs and draws nothing.
TEST_F(ParticleListTest, BrokenEmbeddedPicturesLeaveNoTexture) {
    // Called only for its side effect of filling originalImageData, which the cut stream case
    // below needs; the returned text is dropped.
    sparksWithImageData("");
    ASSERT_FALSE(originalImageData.empty());
    struct Case {
        const char* name;
        std::string data;
    };
    // Each case fails at a later stage. Dividing by 8 and multiplying by 4 halves the length down
    // to a multiple of 4, so 1006 characters give 500: still whole Base64 groups, but an
    // incomplete zlib stream. The third unpacks well but is no image. The 17 MiB of zeros pack
    // very small, so their size shows only while unpacking.
    const Case cases[] = {
        {"not Base64", "@@@@"},
        {"cut stream", originalImageData.substr(0, originalImageData.size() / 8 * 4)},
        {"not a picture", embedded("these bytes are no picture")},
        {"too large", embedded(std::string(17 * 1024 * 1024, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        ParticleSystemQuad* system =
            ParticleSystemQuad::create(writeText("damaged.plist", sparksWithImageData(c.data)));
        // A bad picture is not a bad list: create succeeds, the particles are simulated as usual,
        // and only the drawing is left out.
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTexture(), nullptr);
        scene->addChild(system);
        pass();
        pass();
        EXPECT_GT(system->getParticleCount(), 0);
        EXPECT_EQ(renderer->getDrawnBatches(), 0);
        director->replaceScene(Scene::create());
        pass();
    }
}

// The texture file is looked for beside the list, whatever folder its name
// carries; when it is there, a damaged embedded picture does not matter.
TEST_F(ParticleListTest, TextureFileIsFoundBesideTheList) {
    writePng("dot.png", 2, 2, std::vector<RGBA>(4, RGBA{255, 255, 255, 255}));
    // A bare name, one with a relative folder and one with an absolute folder must all lead to the
    // dot.png that lies in the list's own folder.
    for (const char* name : {"dot.png", "art/dot.png", "/elsewhere/dot.png"}) {
        SCOPED_TRACE(name);
        ValueMap map;
        map["maxParticles"] = Value(10);
        map["textureFileName"] = Value(name);
        // The test before shows that this data alone gives no texture, so the texture found below,
        // 2 pixels wide, can only come from the file.
        map["textureImageData"] = Value("@@@@");
        ParticleSystemQuad* system = ParticleSystemQuad::create(writeList("beside.plist", map));
        ASSERT_NE(system, nullptr);
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);
    }
}

}  // namespace
}  // namespace ge::test
