#pragma once
// A command that draws one indexed mesh from its own GL buffers with its own
// cull and depth state, a tint colour ("u_color") and an optional skinning
// matrix palette ("u_matrixPalette"). The renderer draws consecutive mesh
// commands of equal material id as one run: preBatchDraw once, batchDraw per
// command, postBatchDraw at the end; in the transparent list it calls execute.
//
// Nothing in this system creates a mesh or a light: this is the part of the
// 3D path that the renderer relies on. Scenes hold no lights, so no light
// uniforms are ever sent.
#include <cstddef>
#include <cstdint>

#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/RenderCommand.h"

namespace ge {

class GLProgramState;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    // The buffers are the caller's; the material id is the hash of program,
    // texture, blend function and both buffers, so that commands of one run
    // can share the first command's buffer bindings.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
              const BlendFunc& blendType, GLuint vertexBuffer, GLuint indexBuffer,
              GLenum primitive, GLenum indexFormat, std::ptrdiff_t indexCount, const Mat4& mv);

    void setCullFaceEnabled(bool enable) { _cullFaceEnabled = enable; }
    void setCullFace(GLenum cullFace) { _cullFace = cullFace; }
    void setDepthTestEnabled(bool enable) { _depthTestEnabled = enable; }
    void setDepthWriteEnabled(bool enable) { _forceDepthWrite = enable; }
    void setDisplayColor(const Vec4& color) { _displayColor = color; }
    // rows: the palette as vec4 rows, not owned; size: the number of rows.
    void setMatrixPalette(const Vec4* rows) { _matrixPalette = rows; }
    void setMatrixPaletteSize(int size) { _matrixPaletteSize = size; }
    void setLightMask(unsigned short mask) { _lightMask = mask; }

    uint32_t getMaterialID() const { return _materialID; }

    // Texture, blend function and the buffers (through a VAO built on first
    // use when VAOs are supported).
    void preBatchDraw();
    // Render state, uniforms, program and one glDrawElements.
    void batchDraw();
    // Restores the render state and unbinds.
    void postBatchDraw();
    // The whole draw of one mesh without a VAO.
    void execute();

protected:
    void buildVAO();
    void releaseVAO();
    void applyRenderState();
    void restoreRenderState();
    void applyColorAndPalette();

    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;  // not owned
    BlendFunc _blendType = BlendFunc::DISABLE;
    Vec4 _displayColor{1.0f, 1.0f, 1.0f, 1.0f};
    const Vec4* _matrixPalette = nullptr;
    int _matrixPaletteSize = 0;
    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    std::ptrdiff_t _indexCount = 0;
    bool _cullFaceEnabled = false;
    GLenum _cullFace = GL_BACK;
    bool _depthTestEnabled = false;
    bool _forceDepthWrite = false;
    Mat4 _mv;
    unsigned short _lightMask = 0xFFFF;
};

}  // namespace ge
