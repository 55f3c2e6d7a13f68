/*
 * Checks the shared configuration in two states: before any GPU query, when just the engine's own
 * entries exist, and after gatherGPUInfo on a headless driver, when the recorded values are
 * compared with direct GL queries. The object is a singleton, so both fixtures destroy it around
 * each test; otherwise gathered values would carry over into tests that expect defaults. A
 * separate table covers the rounding done by geNextPOT.
 */
#include "gl/Configuration.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "gl/GLFunctions.h"
#include "support/GLTestContext.h"

namespace ge {
namespace {

// Every test starts from a fresh shared configuration.
class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override { Configuration::destroyInstance(); }
};

// Counts newline characters, so text after the last newline would add nothing.
size_t lineCount(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST_F(ConfigurationTest, EngineEntriesAndUngatheredDefaults) {
    Configuration* config = Configuration::getInstance();
    EXPECT_EQ(Configuration::getInstance(), config);

    EXPECT_EQ(config->getValue("ge.version"), Value(geVersion()));
    EXPECT_EQ(config->getValue("ge.compiled_with_profiler"), Value(false));
    EXPECT_EQ(config->getValue("ge.compiled_with_gl_state_cache"), Value(true));
    EXPECT_EQ(config->getValue("ge.build_type"), Value("RELEASE"));
    // The gl entries are stored by gatherGPUInfo, so until then the lookup falls back to the null
    // default.
    EXPECT_EQ(config->getValue("gl.vendor"), Value::Null);

    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsS3TC());
    EXPECT_FALSE(config->supportsATITC());
    EXPECT_FALSE(config->supportsBGRA8888());
    EXPECT_FALSE(config->supportsShareableVAO());
    EXPECT_FALSE(config->supportsETC());
    EXPECT_FALSE(config->checkForGLExtension(""));
    EXPECT_EQ(config->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(config->getMaxSupportPointLightInShader(), 1);
    EXPECT_EQ(config->getMaxSupportSpotLightInShader(), 1);

    std::string info = config->getInfo();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(info.rfind("\n{\n", 0), 0u) << info;
    EXPECT_EQ(info.substr(info.size() - 2), "}\n");
    // Four engine entries take a line each; the leading blank line and the two braces add three
    // more newlines.
    EXPECT_EQ(lineCount(info), 4u + 3u);
    EXPECT_NE(info.find("\tge.build_type: RELEASE\n"), std::string::npos);
    EXPECT_NE(info.find("\tge.compiled_with_profiler: false\n"), std::string::npos);
    EXPECT_NE(info.find(std::string("\tge.version: ") + geVersion() + "\n"), std::string::npos);
}

// Keys that nothing stores always give the caller's default back.
TEST_F(ConfigurationTest, UnstoredKeysGiveTheDefault) {
    Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->getValue("ge.fps", Value(60)), Value(60));
    EXPECT_EQ(config->getValue("ge.display_fps", Value(false)), Value(false));
    EXPECT_EQ(config->getValue("ge.gl.projection", Value("3d")), Value("3d"));
    EXPECT_EQ(config->getValue("ge.texture.pixel_format_for_png", Value("rgba8888")), Value("rgba8888"));
    EXPECT_EQ(config->getValue("ge.texture.pvrv2_has_alpha_premultiplied", Value(false)), Value(false));
    EXPECT_EQ(config->getValue("missing"), Value::Null);

    // The answer is a value of its own: it outlives the temporary default it
    // was made from (a reference to that default would dangle here).
    static_assert(std::is_same_v<decltype(config->getValue("", Value())), Value>);
    const Value& kept = config->getValue("missing", Value("a default long enough to live on the heap"));
    EXPECT_EQ(kept.asString(), "a default long enough to live on the heap");
}

TEST_F(ConfigurationTest, DestroyedInstanceIsReplacedByAFreshOne) {
    Configuration::getInstance();
    Configuration::destroyInstance();
    Configuration::destroyInstance();  // a second call is harmless
    Configuration* fresh = Configuration::getInstance();
    EXPECT_EQ(fresh->getValue("ge.build_type"), Value("RELEASE"));
    // The single reference belongs to the singleton. getInstance does not retain for its caller,
    // so callers must not release what they get.
    EXPECT_EQ(fresh->getReferenceCount(), 1u);
}

// Zero and negative inputs give 0. So does anything above 2^30, because the next power, 2^31, does
// not fit in an int. An exact power comes back unchanged: 1024 stays 1024, while 1025 gives 2048.
TEST(NextPOT, SmallestPowerOfTwoAtLeastX) {
    const struct {
        int x;
        int pot;
    } cases[] = {
        {0, 0},           {1, 1},           {2, 2},           {3, 4},         {5, 8},
        {1023, 1024},     {1024, 1024},     {1025, 2048},     {-1, 0},        {INT_MIN, 0},
        {1 << 30, 1 << 30}, {(1 << 29) + 1, 1 << 30}, {(1 << 30) + 1, 0}, {INT_MAX, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(geNextPOT(c.x), c.pot) << "x = " << c.x;
}

// Against the headless driver: what the configuration records must be what
// the driver reports.
class ConfigurationGLTest : public test::GLTestContext {
protected:
    void SetUp() override {
        GLTestContext::SetUp();
        // Done after the base SetUp, so that an instance created while the context was being set
        // up is dropped as well.
        Configuration::destroyInstance();
    }
    void TearDown() override {
        Configuration::destroyInstance();
        GLTestContext::TearDown();
    }

    static std::string glText(GLenum name) { return reinterpret_cast<const char*>(gl().GetString(name)); }
    static int glInteger(GLenum name) {
        // Stays 0 if the driver rejects the name, because a failed glGetIntegerv leaves its output
        // untouched.
        GLint value = 0;
        gl().GetIntegerv(name, &value);
        // Takes away the error such a rejected query raises, so that it does not show up in a
        // later check.
        gl().GetError();
        return value;
    }
};

TEST_F(ConfigurationGLTest, GatheredInformationMatchesTheDriver) {
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    // Gathering must not leave a GL error pending, even if one of its queries was rejected. This
    // has to be checked before the first glInteger call, which would swallow the error.
    EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::string extensions = glText(GL_EXTENSIONS);
    EXPECT_EQ(config->getValue("gl.vendor"), Value(glText(GL_VENDOR)));
    EXPECT_EQ(config->getValue("gl.renderer"), Value(glText(GL_RENDERER)));
    EXPECT_EQ(config->getValue("gl.version"), Value(glText(GL_VERSION)));

    const int maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    // Without this, two failed queries would both yield 0 and the comparison below would pass.
    EXPECT_GT(maxTextureSize, 0);
    EXPECT_EQ(config->getMaxTextureSize(), maxTextureSize);
    EXPECT_EQ(config->getValue("gl.max_texture_size"), Value(maxTextureSize));
    EXPECT_EQ(config->getValue("gl.max_texture_units"), Value(glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)));
    // If the driver does not know this name, glInteger gives 0, and the configuration has to hold
    // 0 too.
    EXPECT_EQ(config->getValue("gl.max_samples_allowed"), Value(glInteger(0x8D57)));

    using Flag = bool (Configuration::*)() const;
    const struct {
        const char* key;
        // Looked up as a substring of the extension text. "vertex_array_object" has no vendor
        // prefix and so matches both the ARB and the OES extension.
        const char* extension;
        Flag flag;  // null where the flag has no query of its own
    } flags[] = {
        {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture", &Configuration::supportsETC},
        {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc", &Configuration::supportsS3TC},
        {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture", &Configuration::supportsATITC},
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc", &Configuration::supportsPVRTC},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888", &Configuration::supportsBGRA8888},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer", nullptr},
        {"gl.supports_vertex_array_object", "vertex_array_object", &Configuration::supportsShareableVAO},
    };
    for (const auto& f : flags) {
        SCOPED_TRACE(f.key);
        // The expectation comes from the driver's own text, so the test holds whether or not the
        // driver offers the extension. The stored entry, the text search and the getter must all
        // agree with it.
        const bool present = extensions.find(f.extension) != std::string::npos;
        EXPECT_EQ(config->getValue(f.key), Value(present));
        EXPECT_EQ(config->checkForGLExtension(f.extension), present);
        if (f.flag != nullptr) {
            EXPECT_EQ((config->*f.flag)(), present);
        }
    }
    // Expected to be true after gathering whatever the extension text says, while it is false
    // before.
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_EQ(config->getValue("gl.supports_NPOT"), Value(true));
    EXPECT_FALSE(config->checkForGLExtension("GL_NO_SUCH_extension_anywhere"));

    // Every extension in the table may be absent on a given driver. Taking the first name the
    // driver does list guarantees at least one positive lookup.
    std::istringstream names(extensions);
    std::string first;
    names >> first;
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(config->checkForGLExtension(first));
}

TEST_F(ConfigurationGLTest, InfoListsEveryEntry) {
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    const std::string info = config->getInfo();
    const char* keys[] = {
        "ge.version", "ge.compiled_with_profiler", "ge.compiled_with_gl_state_cache", "ge.build_type",
        "gl.vendor", "gl.renderer", "gl.version", "gl.max_texture_size", "gl.max_texture_units",
        "gl.max_samples_allowed", "gl.supports_ETC1", "gl.supports_S3TC", "gl.supports_ATITC",
        "gl.supports_PVRTC", "gl.supports_NPOT", "gl.supports_BGRA8888", "gl.supports_discard_framebuffer",
        "gl.supports_vertex_array_object",
    };
    for (const char* key : keys) {
        // An entry is printed as a tab, the key, a colon with a blank, the value's text and a
        // newline. Matching the whole line also catches a value that is cut off or belongs to
        // another key.
        const std::string line = std::string("\t") + key + ": " + config->getValue(key).asString() + "\n";
        EXPECT_NE(info.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(info.rfind("\n{\n", 0), 0u);
    EXPECT_EQ(info.substr(info.size() - 2), "}\n");
    // The loop cannot notice an entry that is missing from the key list, but the total can: 18
    // keys and 3 frame lines make 21. A new configuration entry therefore has to be added to the
    // list above.
    EXPECT_EQ(lineCount(info), std::size(keys) + 3u);
}

// The extension text is kept as a copy: the driver's own string goes with
// its context, and the configuration may outlive that context.
TEST_F(ConfigurationGLTest, ExtensionsStayReadableAfterTheContextIsGone) {
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    // Read while the context still exists, because glText asks the driver.
    std::istringstream names(glText(GL_EXTENSIONS));
    std::string first;
    names >> first;
    // Ends the context, so the rest of the test may use the configuration but must not call GL.
    _window.reset();
    EXPECT_TRUE(config->checkForGLExtension(first));
    EXPECT_FALSE(config->checkForGLExtension("GL_NO_SUCH_extension_anywhere"));
}

TEST_F(ConfigurationGLTest, DestroyingForgetsWhatWasGathered) {
    Configuration::getInstance()->gatherGPUInfo();
    // Makes sure something was gathered; otherwise the zero expected after the destruction would
    // prove nothing.
    ASSERT_GT(Configuration::getInstance()->getMaxTextureSize(), 0);
    Configuration::destroyInstance();
    Configuration* fresh = Configuration::getInstance();
    EXPECT_EQ(fresh->getMaxTextureSize(), 0);
    EXPECT_FALSE(fresh->supportsNPOT());
    EXPECT_EQ(fresh->getValue("gl.vendor"), Value::Null);
}

}  // namespace
}  // namespace ge
