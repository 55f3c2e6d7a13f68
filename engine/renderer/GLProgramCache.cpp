/*
 * Hands out linked shader programs by key and puts off compiling the built-in ones until they are
 * first requested. Creating the shared cache only records each built-in key with its index in
 * kBuiltIns. getGLProgram later takes that entry out of _unbuilt, has loadDefaultGLProgram compile
 * and link it, and stores the result in _programs. A built-in key therefore moves from one map to
 * the other once, and repeat requests return the same object.
 */
#include "renderer/GLProgramCache.h"

#include <cstdio>

#include "base/Log.h"
#include "gl/Configuration.h"
#include "gl/GLFunctions.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GLProgram.h"

namespace ge {

namespace {

GLProgramCache* s_sharedCache = nullptr;

// The sources are held by address, so the table needs only constant addresses at start-up and
// reads the source pointers when a program is built, whatever order the globals are initialized
// in.
struct BuiltInProgram {
    const char* key;
    const char* const* vertex;
    const char* const* fragment;
    bool lightMacros;
};

// The position in this table is the type number used by _unbuilt and loadDefaultGLProgram, so a
// row cannot be moved without changing the two index constants below. A missing row would leave
// null pointers that the loops over BUILT_IN_PROGRAM_COUNT would read.
const BuiltInProgram kBuiltIns[GLProgramCache::BUILT_IN_PROGRAM_COUNT] = {
    {"ShaderPositionTextureColor", &shaderPositionTextureColorVert,
     &shaderPositionTextureColorFrag, false},
    {"ShaderPositionTextureColor_noMVP", &shaderPositionTextureColorNoMVPVert,
     &shaderPositionTextureColorFrag, false},
    {"ShaderPositionTextureColorAlphaTest", &shaderPositionTextureColorVert,
     &shaderPositionTextureColorAlphaTestFrag, false},
    {"ShaderPositionTextureColorAlphaTest_NoMV", &shaderPositionTextureColorNoMVPVert,
     &shaderPositionTextureColorAlphaTestFrag, false},
    {"ShaderPositionColor", &shaderPositionColorVert, &shaderPositionColorFrag, false},
    {"ShaderPositionColor_noMVP", &shaderPositionTextureColorNoMVPVert, &shaderPositionColorFrag,
     false},
    {"ShaderPositionTexture", &shaderPositionTextureVert, &shaderPositionTextureFrag, false},
    {"ShaderPositionTexture_uColor", &shaderPositionTextureVert, &shaderPositionTextureUColorFrag,
     false},
    {"ShaderPositionTextureA8Color", &shaderPositionTextureColorVert,
     &shaderPositionTextureA8ColorFrag, false},
    {"ShaderPosition_uColor", &shaderPositionUColorVert, &shaderPositionColorFrag, false},
    {"ShaderPositionLengthTextureColor", &shaderPositionLengthTextureColorVert,
     &shaderPositionLengthTextureColorFrag, false},
    {"ShaderLabelDFNormal", &shaderPositionTextureColorVert, &shaderLabelDistanceFieldNormalFrag,
     false},
    {"ShaderLabelDFGlow", &shaderPositionTextureColorVert, &shaderLabelDistanceFieldGlowFrag,
     false},
    {"ShaderLabelNormal", &shaderPositionTextureColorVert, &shaderLabelNormalFrag, false},
    {"ShaderLabelOutline", &shaderPositionTextureColorVert, &shaderLabelOutlineFrag, false},
    {"Shader3DPosition", &shader3DPositionVert, &shader3DColorFrag, false},
    {"Shader3DPositionTexture", &shader3DPositionVert, &shader3DColorTextureFrag, false},
    {"Shader3DSkinPositionTexture", &shader3DSkinPositionVert, &shader3DColorTextureFrag, false},
    {"Shader3DPositionNormal", &shader3DPositionNormalVert, &shader3DColorNormalFrag, true},
    {"Shader3DPositionNormalTexture", &shader3DPositionNormalVert,
     &shader3DColorNormalTextureFrag, true},
    {"Shader3DSkinPositionNormalTexture", &shader3DSkinPositionNormalVert,
     &shader3DColorNormalTextureFrag, true},
};

// Both constants are row numbers of kBuiltIns, counted from 0: row 9 is "ShaderPosition_uColor"
// and row 10 is "ShaderPositionLengthTextureColor".
constexpr int kPositionUColor = 9;
constexpr int kPositionLengthTextureColor = 10;

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!s_sharedCache) {
        s_sharedCache = new GLProgramCache();
        // Runs once for each cache created. If GL is not loaded at that moment, later getInstance
        // calls do not try again, and the built-ins stay unregistered until loadDefaultGLPrograms
        // is called directly.
        s_sharedCache->loadDefaultGLPrograms();
    }
    return s_sharedCache;
}

GLProgramCache* GLProgramCache::getInstanceIfCreated() { return s_sharedCache; }

void GLProgramCache::destroyInstance() {
    if (!s_sharedCache) return;
    GLProgramCache* cache = s_sharedCache;
    // Cleared before the release, so getInstanceIfCreated already answers null while the
    // destructor runs.
    s_sharedCache = nullptr;
    cache->release();
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache() {
    // Gives up the reference each program was created with; a program retained elsewhere outlives
    // the cache.
    for (auto& entry : _programs) entry.second->release();
    _programs.clear();
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second;
    auto pending = _unbuilt.find(key);
    if (pending == _unbuilt.end()) return nullptr;
    // A built-in program is compiled and linked when first asked for.
    const int type = pending->second;
    // The type was copied out first because erase invalidates the iterator. Erasing before the
    // build also means that a program that fails to build is not compiled again on each request:
    // the failed object is stored and returned like the others.
    _unbuilt.erase(pending);
    auto* program = new GLProgram();
    loadDefaultGLProgram(program, type);
    return _programs.emplace(kBuiltIns[type].key, program).first->second;
}

GLProgram* GLProgramCache::findGLProgram(const std::string& key) const {
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::loadDefaultGLPrograms() {
    if (!glFunctionsLoaded()) {
        log("GLProgramCache: GL is not loaded; the built-in programs are not built");
        return;
    }
    // Built on first use: a start compiles only the programs it draws with.
    for (int type = 0; type < BUILT_IN_PROGRAM_COUNT; ++type) {
        const char* key = kBuiltIns[type].key;
        // Calling this again is harmless: built keys are passed over by the count check, and
        // emplace leaves a key that is already waiting as it is.
        if (_programs.count(key) == 0) _unbuilt.emplace(key, type);
    }
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    if (!program || type < 0 || type >= BUILT_IN_PROGRAM_COUNT) return;
    const BuiltInProgram& builtIn = kBuiltIns[type];

    bool built;
    if (builtIn.lightMacros) {
        // The macros go in front of both sources so that the two stages see the same light limits.
        // The joined strings are locals and must live until initWithByteArrays returns.
        const std::string macros = getLightMacros();
        const std::string vertex = macros + *builtIn.vertex;
        const std::string fragment = macros + *builtIn.fragment;
        built = program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    } else {
        built = program->initWithByteArrays(*builtIn.vertex, *builtIn.fragment);
    }
    // Extra names have to be bound between initWithByteArrays, which creates the GL program, and
    // link, since a binding has no effect on a program that is already linked.
    if (type == kPositionUColor) program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    // Draw nodes feed this lower-case coordinate at the texture-coordinate slot.
    if (type == kPositionLengthTextureColor) {
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    // link stands to the left of && so that it runs even after a failed compile, as it also
    // deletes the shaders; the result is true only when both steps succeeded.
    built = program->link() && built;
    program->updateUniforms();
    if (!built) log("GLProgramCache: the built-in program \"%s\" is not usable", builtIn.key);
}

std::string GLProgramCache::getLightMacros() const {
    Configuration* conf = Configuration::getInstance();
    // The fixed text takes 98 characters and an int at most 11, so the three lines need no more
    // than 98 + 33 = 131 characters plus the terminator.
    char text[256];
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n"
                  "\n#define MAX_POINT_LIGHT_NUM %d \n"
                  "\n#define MAX_SPOT_LIGHT_NUM %d \n",
                  conf->getMaxSupportDirLightInShader(), conf->getMaxSupportPointLightInShader(),
                  conf->getMaxSupportSpotLightInShader());
    return text;
}

}  // namespace ge
