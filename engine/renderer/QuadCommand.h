#pragma once
// A batched command: quads in the renderer vertex format with a material
// (texture, blend function, program state). The renderer copies the quads into
// its shared buffer, transforms them into world space and draws consecutive
// commands of equal non-zero material id in one call.
#include <cstddef>
#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "platform/GLFunctions.h"
#include "renderer/RenderCommand.h"
#include "renderer/VertexFormat.h"

namespace ge {

class GLProgramState;

class QuadCommand : public RenderCommand {
public:
    QuadCommand();
    ~QuadCommand() override;

    // Stores the order, quads, count and matrix every time; the material id is
    // computed again only when texture, blend function or program state
    // changed. The quads are not copied: they must live until the frame is
    // rendered.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
              const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, std::ptrdiff_t quadCount,
              const Mat4& mv);

    // Binds the texture, sets the blend function and applies the program
    // state with the model-view (which only feeds the built-in uniforms: the
    // quads are already in world space when this runs).
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    std::ptrdiff_t getQuadCount() const { return _quadsCount; }
    const Mat4& getModelView() const { return _mv; }

protected:
    // 0 when the program state holds uniform values (never merged), else the
    // 32-bit hash of program, texture and the two blend factors.
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    std::ptrdiff_t _quadsCount = 0;
    Mat4 _mv;
};

}  // namespace ge
