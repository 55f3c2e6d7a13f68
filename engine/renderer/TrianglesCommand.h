#pragma once
// A batched command of indexed triangles in the renderer vertex format. Like
// quads, consecutive commands of equal non-zero material id share one draw
// call; the renderer copies the vertices into world space and appends the
// indices shifted by the vertices already waiting.
#include <cstddef>
#include <cstdint>

#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"
#include "renderer/VertexFormat.h"

namespace ge {

class GLProgramState;

class TrianglesCommand : public RenderCommand {
public:
    // Not owned; must live until the frame is rendered.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        std::ptrdiff_t vertCount = 0;
        std::ptrdiff_t indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    // As QuadCommand::init: the material id is computed again only when
    // texture, blend function or program state changed.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
              const BlendFunc& blendType, const Triangles& triangles, const Mat4& mv);

    // Texture, blend function, then the program state with the model-view.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const Triangles& getTriangles() const { return _triangles; }
    V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    std::ptrdiff_t getVertexCount() const { return _triangles.vertCount; }
    std::ptrdiff_t getIndexCount() const { return _triangles.indexCount; }
    const Mat4& getModelView() const { return _mv; }

protected:
    // Computed as for quad commands: 0 with uniform values, else the hash.
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Mat4 _mv;
};

}  // namespace ge
