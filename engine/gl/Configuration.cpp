/*
 * Keeps one lazily created record of engine settings and GL capabilities. It is filled in two
 * steps: getInstance runs init for the engine entries, and gatherGPUInfo adds the driver's data
 * once the GL table is loaded. Until then the capability fields hold their defaults and extension
 * checks answer false. Most driver facts go both into a typed field and into the dictionary behind
 * getValue and getInfo.
 */
#include "gl/Configuration.h"

#include <climits>

#include "base/Log.h"
#include "gl/GLFunctions.h"

namespace ge {

namespace {

Configuration* s_sharedConfiguration = nullptr;

// GL_MAX_SAMPLES_APPLE: the same number as the other vendors' multisample limit.
constexpr GLenum kMaxSamples = 0x8D57;

const char* glText(GLenum name) { return reinterpret_cast<const char*>(gl().GetString(name)); }

int glInteger(GLenum name) {
    // A refused query leaves the variable untouched, so the answer is then 0.
    GLint value = 0;
    gl().GetIntegerv(name, &value);
    return value;
}

}  // namespace

Configuration* Configuration::getInstance() {
    if (s_sharedConfiguration == nullptr) {
        s_sharedConfiguration = new Configuration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (s_sharedConfiguration == nullptr) return;
    Configuration* shared = s_sharedConfiguration;
    // Cleared before the release, so that a getInstance call made during destruction creates a new
    // instance and does not return the dying one.
    s_sharedConfiguration = nullptr;
    shared->release();
}

Configuration::~Configuration() = default;

bool Configuration::init() {
    _valueDict["ge.version"] = geVersion();
    _valueDict["ge.compiled_with_profiler"] = false;
    _valueDict["ge.compiled_with_gl_state_cache"] = true;
    _valueDict["ge.build_type"] = "RELEASE";
    return true;
}

void Configuration::gatherGPUInfo() {
    if (!glFunctionsLoaded()) {
        log("Configuration: GL is not loaded; the GPU information was not gathered");
        return;
    }
    _valueDict["gl.vendor"] = glText(GL_VENDOR);
    _valueDict["gl.renderer"] = glText(GL_RENDERER);
    _valueDict["gl.version"] = glText(GL_VERSION);

    const char* extensions = glText(GL_EXTENSIONS);
    _glExtensions = extensions != nullptr ? extensions : "";
    // Must be set before the recordExtension calls below, which all answer false while it is
    // unset.
    _glExtensionsRead = extensions != nullptr;

    _maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    _valueDict["gl.max_texture_size"] = _maxTextureSize;
    _maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    _valueDict["gl.max_texture_units"] = _maxTextureUnits;
    _maxSamplesAllowed = glInteger(kMaxSamples);
    // A driver without the multisample extension refuses the query; leave no
    // error behind for the next caller of GetError.
    gl().GetError();
    _valueDict["gl.max_samples_allowed"] = _maxSamplesAllowed;

    _supportsETC1 = recordExtension("gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    _supportsS3TC = recordExtension("gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    _supportsATITC = recordExtension("gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    _supportsPVRTC = recordExtension("gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");
    // Set without asking the driver.
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = true;
    _supportsBGRA8888 = recordExtension("gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    _supportsDiscardFramebuffer =
        recordExtension("gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");
    // A name without its vendor prefix, so that GL_OES_vertex_array_object and other vendors'
    // variants all match.
    _supportsShareableVAO = recordExtension("gl.supports_vertex_array_object", "vertex_array_object");
}

bool Configuration::recordExtension(const char* key, const char* extension) {
    bool present = checkForGLExtension(extension);
    _valueDict[key] = present;
    return present;
}

// A substring search, not a whole-word one; the prefixless vertex array query in gatherGPUInfo
// depends on this.
bool Configuration::checkForGLExtension(const std::string& name) const {
    return _glExtensionsRead && _glExtensions.find(name) != std::string::npos;
}

Value Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = _valueDict.find(key);
    return it != _valueDict.end() ? it->second : defaultValue;
}

std::string Configuration::getInfo() const { return Value(_valueDict).getDescription(); }

const char* geVersion() { return "ge engine 1.0.0"; }

unsigned int ge_fps_images_len() { return 29330; }

// Copies the highest set bit of x - 1 into all lower bits, then adds one. For 5: 4 is binary 100,
// which fills to 111 (7), and the result is 8. Subtracting first keeps exact powers as they are: 8
// gives 7, then 8 again. The shifts double up to 16 to cover all 32 bits.
int geNextPOT(int x) {
    if (x <= 0) return 0;
    unsigned int n = static_cast<unsigned int>(x) - 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n += 1;
    // 2^31 is the only result that does not fit in an int.
    return n <= static_cast<unsigned int>(INT_MAX) ? static_cast<int>(n) : 0;
}

}  // namespace ge
