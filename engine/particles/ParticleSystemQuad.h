#pragma once
// The particle system that draws: one textured quad per particle slot,
// written for each live particle during the update and drawn, the live ones
// only, with one quad command that the renderer batches with other quads of
// the same texture, program and blend function. A system without a texture
// draws nothing. Main thread only.
#include <string>

#include "gl/GLFunctions.h"
#include "particles/ParticleSystem.h"
#include "renderer/QuadCommand.h"
#include "renderer/VertexFormat.h"

namespace ge {

class ParticleSystemQuad : public ParticleSystem {
public:
    // A system read from a particle property list (see initWithFile), or null.
    static ParticleSystemQuad* create(const std::string& filename);

    ~ParticleSystemQuad() override;

    std::string getDescription() const override;

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override;
    // Refreshes the vertex buffer from the quads.
    void postStep() override;
    void setBatchNode(ParticleBatchNode* batchNode) override;
    // Growing reallocates the particles, quads and buffers; any change of the
    // count restarts the system. Counts outside 0 to MAX_PARTICLES are refused.
    void setTotalParticles(int totalParticles) override;
    void setTexture(Texture2D* texture) override;
    bool initWithTotalParticles(int count) override;

    // The texture and the rectangle of it (in points) that every particle shows.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);

    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }

protected:
    ParticleSystemQuad() = default;

    bool allocMemory();
    void initIndices();
    void setupVBOandVAO();
    void setupVBO();
    // setupVBOandVAO or setupVBO, as the configuration allows.
    void setupBuffers();
    void initTexCoordsWithRect(const Rect& rectInPoints);
    void updateTexCoords();
    void freeBuffers();

    V3F_C4B_T2F_Quad* _quads = nullptr;
    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};  // vertices, indices
    QuadCommand _quadCommand;
    bool _stepped = false;  // the particles stepped since the last draw
};

}  // namespace ge
