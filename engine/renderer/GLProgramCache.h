#pragma once
// The process-wide registry of linked programs by key. The first getInstance
// registers the 21 built-in programs, each compiled and linked the first time
// it is asked for:
//   0 "ShaderPositionTextureColor"          11 "ShaderLabelDFNormal"
//   1 "ShaderPositionTextureColor_noMVP"    12 "ShaderLabelDFGlow"
//   2 "ShaderPositionTextureColorAlphaTest" 13 "ShaderLabelNormal"
//   3 "ShaderPositionTextureColorAlphaTest_NoMV" 14 "ShaderLabelOutline"
//   4 "ShaderPositionColor"                 15 "Shader3DPosition"
//   5 "ShaderPositionColor_noMVP"           16 "Shader3DPositionTexture"
//   6 "ShaderPositionTexture"               17 "Shader3DSkinPositionTexture"
//   7 "ShaderPositionTexture_uColor"        18 "Shader3DPositionNormal"
//   8 "ShaderPositionTextureA8Color"        19 "Shader3DPositionNormalTexture"
//   9 "ShaderPosition_uColor"               20 "Shader3DSkinPositionNormalTexture"
//  10 "ShaderPositionLengthTextureColor"
// The cache holds one reference to each program. Main thread only.
#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace ge {

class GLProgram;

class GLProgramCache : public Ref {
public:
    static constexpr int BUILT_IN_PROGRAM_COUNT = 21;

    // The cache; the first call creates it and loads the built-in programs
    // (which needs the GL table loaded and a current context).
    static GLProgramCache* getInstance();
    // The cache when it exists, else null (creates nothing).
    static GLProgramCache* getInstanceIfCreated();
    // Releases the cache and with it every program it holds.
    static void destroyInstance();

    ~GLProgramCache() override;

    // The program under key, or null; a built-in program not asked for
    // before is built now (which needs a current context).
    GLProgram* getGLProgram(const std::string& key);
    // The program under key when it is built, else null; builds nothing.
    GLProgram* findGLProgram(const std::string& key) const;
    // The built-in programs built so far.
    int builtInProgramsBuilt() const { return BUILT_IN_PROGRAM_COUNT - static_cast<int>(_unbuilt.size()); }

    // Enters the built-in programs 0 to 20 under their keys, to be built on
    // first use (a key already present keeps its program).
    void loadDefaultGLPrograms();
    // Compiles and links the built-in program `type` into `program`; a type
    // outside 0 to 20 does nothing. A program that fails is logged and kept.
    void loadDefaultGLProgram(GLProgram* program, int type);

    // The "#define MAX_..._LIGHT_NUM" lines from the configured light limits.
    std::string getLightMacros() const;

private:
    GLProgramCache();

    std::unordered_map<std::string, GLProgram*> _programs;
    // Built-in programs not built yet: key to type.
    std::unordered_map<std::string, int> _unbuilt;
};

}  // namespace ge
