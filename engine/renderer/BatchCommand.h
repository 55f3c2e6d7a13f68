#pragma once
// A command that draws a whole texture atlas with one program and blend
// function, after the pending batches have been drawn.
#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace ge {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    // Stores all; the texture id is the atlas texture's name.
    void init(float globalOrder, GLProgram* shader, const BlendFunc& blendType,
              TextureAtlas* textureAtlas, const Mat4& modelViewTransform);
    // Program with its built-in uniforms, texture, blend function, then the
    // atlas's draw.
    void execute();

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getGLProgram() const { return _shader; }
    const BlendFunc& getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

protected:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

}  // namespace ge
