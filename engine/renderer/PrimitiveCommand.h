#pragma once
// A command that draws one primitive with a material, after the pending
// batches have been drawn.
#include <cstdint>

#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace ge {

class GLProgramState;
class Primitive;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    // Stores all; the material id is computed as for quad commands when
    // texture, blend function or program state changed.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
              const BlendFunc& blendType, Primitive* primitive, const Mat4& mv);

    // Texture, blend function, program state with the model-view, the
    // primitive's draw, then one batch and its count added to the director's
    // renderer statistics.
    void execute() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    Primitive* getPrimitive() const { return _primitive; }
    const Mat4& getModelView() const { return _mv; }

protected:
    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Primitive* _primitive = nullptr;  // not owned
    Mat4 _mv;
};

}  // namespace ge
