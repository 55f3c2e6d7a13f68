#pragma once
// A batched command: quads in the renderer vertex format with a material
// (texture, blend function, program state). The renderer copies the quads into
// its shared buffer, transforms them into world space and draws consecutive
// commands of equal non-zero material id in one call.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"
#include "renderer/VertexFormat.h"

namespace ge {

class GLProgramState;

class QuadCommand : public RenderCommand {
public:
    // A user uniform of four floats that a command sends for its program.
    struct Uniform4f {
        GLint location = -1;
        float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    static constexpr int MAX_UNIFORMS = 2;
    static_assert(sizeof(Uniform4f) == sizeof(GLint) + 4 * sizeof(float), "hashed as bytes: no padding");

    QuadCommand();
    ~QuadCommand() override;

    // Stores the order, quads, count and matrix every time; the material id is
    // computed again only when texture, blend function or program state
    // changed. The quads are not copied: they must live until the frame is
    // rendered.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
              const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, std::ptrdiff_t quadCount,
              const Mat4& mv);
    // The same for quads whose program places its vertices with the
    // model-view-projection matrix and whose user uniforms the command itself
    // carries (up to MAX_UNIFORMS of them, sent in place of the values the
    // shared program state holds): the letters of labels. The uniforms are
    // part of the material, so that commands with equal texture, blend
    // function, program and uniform values still draw in one call; the
    // built-in matrices are given the identity model-view, since the quads
    // are in world space by then.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
              const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, std::ptrdiff_t quadCount,
              const Mat4& mv, const Uniform4f* uniforms, int uniformCount);

    // Binds the texture, sets the blend function and applies the program
    // state with the model-view (which only feeds the built-in uniforms: the
    // quads are already in world space when this runs). A command that
    // carries its uniforms applies the program with the identity and sends
    // them.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    std::ptrdiff_t getQuadCount() const { return _quadsCount; }
    const Mat4& getModelView() const { return _mv; }
    bool carriesUniforms() const { return _carriesUniforms; }

    // Whether the transformation given to the last init differs from the
    // one before it: a node that knows says so after init, and the frame's
    // listing then takes the command's run as changed without comparing
    // what it draws. Saying so of a command that did not move costs only
    // pixels redrawn; init clears it.
    void setMoved(bool moved) { _moved = moved; }
    bool hasMoved() const { return _moved; }
    // Whether mv places the quads elsewhere than the last init's did: its
    // translation, or the x and y of its first two columns (turn, scale,
    // skew in the plane), differ bit for bit. A change elsewhere is not a
    // move here; the listing's comparison finds it.
    bool movesTo(const Mat4& mv) const {
        return !sameWords(_mv.m + 12, mv.m + 12) || !sameWords(_mv.m, mv.m) || !sameWords(_mv.m + 4, mv.m + 4);
    }

    // A one-quad command drawn whole though it could be cut where its
    // texture is clear (the renderer's BatchInPieces, on a software
    // renderer): the texture, its content's generation and the texture
    // coordinates that decided it, kept from frame to frame so that a sprite
    // that keeps them is not weighed again.
    struct WholeHint {
        GLuint texture = 0;
        uint64_t generation = 0;
        Tex2F corners[4] = {};
        bool valid = false;
    };
    WholeHint& wholeHint() const { return _wholeHint; }
    int getUniformCount() const { return _uniformCount; }
    const Uniform4f* getUniforms() const { return _uniforms; }

protected:
    static bool sameWords(const float* a, const float* b) {
        uint64_t x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x == y;
    }
    // 0 when the program state holds uniform values (never merged), else the
    // 32-bit hash of program, texture and the two blend factors; for a
    // command that carries its uniforms, also of their locations and values.
    void generateMaterialID();

    mutable WholeHint _wholeHint;
    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    std::ptrdiff_t _quadsCount = 0;
    Mat4 _mv;
    bool _carriesUniforms = false;
    bool _moved = false;
    int _uniformCount = 0;
    Uniform4f _uniforms[MAX_UNIFORMS];
};

}  // namespace ge
