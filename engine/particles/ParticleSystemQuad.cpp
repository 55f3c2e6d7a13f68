/*
 * Shows each live particle as a textured quad, built in a CPU array and copied to a GL vertex
 * buffer beside a fixed index list. Initialisation allocates the arrays, fills the indices and
 * creates the buffers, after which setting a texture writes the texture coordinates. During a step
 * updateQuadWithParticle writes corners and colours, postStep uploads them, and draw queues a
 * command for the live quads. Inside a batch node the system gives up its arrays and buffers and
 * writes into the node's atlas from _atlasIndex on, so _batchNode decides which storage a method
 * touches.
 */
#include "particles/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Services.h"
#include "gl/Configuration.h"
#include "math/MathBase.h"
#include "particles/ParticleBatchNode.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace ge {

namespace {

// Two triangles of three 16-bit indices make 12 bytes per quad. Such indices reach 65,536
// vertices, which is 16,384 quads of four corners.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(GLushort);

bool useVAO() { return Configuration::getInstance()->supportsShareableVAO(); }

// A colour channel from 0 to 1 as a byte, truncated and kept within 0 to 255.
GLubyte channelByte(float value) {
    // Clamping comes before the cast because converting an out-of-range float to a byte is
    // undefined. So 0.5 gives 127.5 and then 127, and 1.2 gives 306 and then 255.
    const float scaled = std::min(255.0f, std::max(0.0f, value * 255.0f));
    return static_cast<GLubyte>(scaled);
}

// The whole texture in points.
Rect contentRect(const Texture2D* texture) {
    const Size size = texture->getContentSize();
    return Rect(0, 0, size.width, size.height);
}

// The z value is left alone. In the system's own quads it stays at the zero that calloc put there.
void placeVertex(V3F_C4B_T2F& vertex, float x, float y) {
    vertex.vertices.x = x;
    vertex.vertices.y = y;
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename) {
    auto* system = new ParticleSystemQuad();
    if (!system->initWithFile(filename)) {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad::~ParticleSystemQuad() {
    // In a batch node the arrays and buffers were already given up on joining, and the quads in
    // use belong to the node's atlas.
    if (!_batchNode) {
        std::free(_quads);
        std::free(_indices);
        freeBuffers();
    }
}

std::string ParticleSystemQuad::getDescription() const {
    // The fixed text takes 49 characters and each int at most 11, so 71 characters and the
    // terminator fit.
    char text[96];
    std::snprintf(text, sizeof text, "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return text;
}

// ---- memory and GL buffers ------------------------------------------------------

bool ParticleSystemQuad::initWithTotalParticles(int count) {
    // The order matters: the base sets the count that allocMemory sizes by, and the indices must
    // be filled before setupBuffers uploads them.
    if (!ParticleSystem::initWithTotalParticles(count)) return false;
    if (!allocMemory()) {
        log("ParticleSystemQuad: no memory for the quads of %d particles", count);
        return false;
    }
    initIndices();
    setupBuffers();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

bool ParticleSystemQuad::allocMemory() {
    std::free(_quads);
    std::free(_indices);
    // At least one slot is asked for because calloc may return null for zero elements, which would
    // look like a failed allocation for an empty system.
    const size_t slots = static_cast<size_t>(std::max(_totalParticles, 1));
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(slots, kQuadBytes));
    _indices = static_cast<GLushort*>(std::calloc(slots, kIndexBytesPerQuad));
    if (!_quads || !_indices) {
        // Either both arrays exist or neither does, so a null _quads is enough to tell other
        // methods that there is nothing to draw.
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        return false;
    }
    return true;
}

void ParticleSystemQuad::initIndices() { fillQuadIndices(_indices, _totalParticles); }

void ParticleSystemQuad::setupBuffers() {
    // Without GL functions the buffer names stay 0, and postStep takes that as a sign to upload
    // nothing.
    if (!glFunctionsLoaded()) return;
    if (useVAO()) {
        setupVBOandVAO();
    } else {
        setupVBO();
    }
}

void ParticleSystemQuad::setupVBOandVAO() {
    freeBuffers();
    gl().GenVertexArraysOES(1, &_VAOname);
    GL::bindVAO(_VAOname);
    setupVBO();
    // setupVBO leaves both targets unbound, so they are bound again here. VertexAttribPointer
    // records whichever array buffer is bound when it is called.
    gl().BindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    for (GLuint attrib = 0; attrib < 3; ++attrib) gl().EnableVertexAttribArray(attrib);
    // Only x and y are passed as the position, out of a three-part vertex. The colour bytes are
    // normalised, so 255 reaches the shader as 1.0.
    gl().VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    gl().VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    gl().VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    // The index buffer binding is part of the vertex array object, and setupVBO has just cleared
    // it. It is bound again, and the object is unbound before the buffers so that it keeps this
    // binding.
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    GL::bindVAO(0);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The two buffers, filled from the quads and indices, left unbound. Any
// vertex array object bound meanwhile is the caller's.
void ParticleSystemQuad::setupVBO() {
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0) gl().DeleteBuffers(2, _buffersVBO);
    gl().GenBuffers(2, _buffersVBO);
    const size_t slots = static_cast<size_t>(_totalParticles);
    gl().BindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // The vertices are rewritten by each postStep, hence the dynamic hint. The indices depend on
    // quad order alone and are uploaded just when the buffers are built.
    gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * slots), _quads, GL_DYNAMIC_DRAW);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kIndexBytesPerQuad * slots), _indices,
                    GL_STATIC_DRAW);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::freeBuffers() {
    if (!glFunctionsLoaded()) return;
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0) gl().DeleteBuffers(2, _buffersVBO);
    // Zeroed names make a second call harmless and tell postStep that no buffer is left.
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_VAOname != 0 && useVAO()) {
        gl().DeleteVertexArraysOES(1, &_VAOname);
        GL::bindVAO(0);
    }
    _VAOname = 0;
}

void ParticleSystemQuad::setTotalParticles(int totalParticles) {
    if (totalParticles < 0 || totalParticles > MAX_PARTICLES) {
        log("ParticleSystemQuad: %d particles asked for; a system holds 0 to %d", totalParticles, MAX_PARTICLES);
        return;
    }
    // Only growth past the allocated size replaces memory. After growing to 250, a drop to 120
    // changes just the count, and a later rise to 200 reuses the same particle array.
    if (totalParticles > _allocatedParticles) {
        const size_t slots = static_cast<size_t>(totalParticles);
        auto* particles = static_cast<Particle*>(std::calloc(slots, sizeof(Particle)));
        V3F_C4B_T2F_Quad* quads = nullptr;
        GLushort* indices = nullptr;
        if (!_batchNode) {
            quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(slots, kQuadBytes));
            indices = static_cast<GLushort*>(std::calloc(slots, kIndexBytesPerQuad));
        }
        // Everything new is obtained before anything old is freed, so a failure leaves the system
        // running with its former count.
        if (!particles || (!_batchNode && (!quads || !indices))) {
            std::free(particles);
            std::free(quads);
            std::free(indices);
            log("ParticleSystemQuad: no memory for %d particles; the system keeps %d", totalParticles,
                _totalParticles);
            return;
        }
        // The old particles are not copied across. The new array starts zeroed, and resetSystem at
        // the end restarts the emission.
        std::free(_particles);
        _particles = particles;
        _allocatedParticles = totalParticles;
        _totalParticles = totalParticles;
        if (_batchNode) {
            // Each particle gets its slot within the system's stretch of the atlas.
            // updateQuadWithParticle adds _atlasIndex to it.
            for (int i = 0; i < totalParticles; ++i) _particles[i].atlasIndex = static_cast<unsigned int>(i);
        } else {
            std::free(_quads);
            std::free(_indices);
            _quads = quads;
            _indices = indices;
            initIndices();
            setupBuffers();
        }
        // Fresh quads have zero texture coordinates. In a system with its own buffers,
        // setupBuffers uploaded those zeros, and the next postStep sends the right values.
        updateTexCoords();
    } else {
        _totalParticles = totalParticles;
    }
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode) {
    if (batchNode == _batchNode) return;
    // The former node is remembered because the base call replaces _batchNode, and its texture is
    // still needed when the system leaves it.
    ParticleBatchNode* old = _batchNode;
    ParticleSystem::setBatchNode(batchNode);
    if (batchNode && !old) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        // The copy is cut to what the atlas can hold: with a capacity of 500, an _atlasIndex of
        // 450 and 80 particles, 50 quads are copied.
        const std::ptrdiff_t room = std::max<std::ptrdiff_t>(0, atlas->getCapacity() - _atlasIndex);
        const std::ptrdiff_t count = std::min<std::ptrdiff_t>(_totalParticles, room);
        if (count > 0 && _quads) {
            std::memcpy(static_cast<void*>(atlas->getQuads() + _atlasIndex), _quads,
                        static_cast<size_t>(count) * kQuadBytes);
        }
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        freeBuffers();
    } else if (!batchNode && old) {
        if (!allocMemory()) {
            log("ParticleSystemQuad: no memory for the quads of %d particles", _totalParticles);
            return;
        }
        initIndices();
        // This runs once _batchNode is cleared, so the coordinates go into the new quads and not
        // the atlas, and before setupBuffers, so the first upload includes them.
        setTexture(old->getTexture());
        setupBuffers();
    }
}

// ---- texture ------------------------------------------------------------------

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (!texture) {
        ParticleSystem::setTexture(nullptr);
        return;
    }
    setTextureWithRect(texture, contentRect(texture));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    // Textures are compared by GL name. When the name is unchanged, only the coordinates are
    // rewritten for the new rectangle.
    if (!_texture || (texture && texture->getName() != _texture->getName())) ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& rectInPoints) {
    // The rectangle is turned from points to pixels to match the texture's pixel size. At scale 2,
    // x 16 and width 32 in a texture 128 pixels wide give 32 / 128 = 0.25 on the left and 0.25 +
    // 64 / 128 = 0.75 on the right.
    const float scale = Services::getInstance()->getContentScaleFactor();
    const Rect rect(rectInPoints.origin.x * scale, rectInPoints.origin.y * scale, rectInPoints.size.width * scale,
                    rectInPoints.size.height * scale);
    float wide = rectInPoints.size.width;
    float high = rectInPoints.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    const float top = rect.origin.y / high;
    const float bottom = top + rect.size.height / high;

    V3F_C4B_T2F_Quad* quads = _quads;
    std::ptrdiff_t count = _totalParticles;
    if (_batchNode) {
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        quads = atlas->getQuads() + _atlasIndex;
        // The system must not write past the atlas. The count is signed, so a start beyond the
        // capacity gives a negative number and the loop does not run.
        count = std::min<std::ptrdiff_t>(count, atlas->getCapacity() - _atlasIndex);
    }
    if (!quads) return;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        quads[i].tl.texCoords = {left, top};
        quads[i].bl.texCoords = {left, bottom};
        quads[i].tr.texCoords = {right, top};
        quads[i].br.texCoords = {right, bottom};
    }
}

void ParticleSystemQuad::updateTexCoords() {
    if (_texture) initTexCoordsWithRect(contentRect(_texture));
}

// ---- the frame -------------------------------------------------------------------

void ParticleSystemQuad::updateQuadWithParticle(Particle* particle, const Vec2& newPosition) {
    V3F_C4B_T2F_Quad* quad;
    if (_batchNode) {
        // In the atlas a particle keeps its own slot. In the system's own array the running index
        // _particleIdx is used instead, which packs live quads at the front, where draw takes the
        // first _particleIdx of them.
        quad = _batchNode->getTextureAtlas()->getQuads() + _atlasIndex + particle->atlasIndex;
    } else {
        quad = _quads + _particleIdx;
    }

    const Color4F& c = particle->color;
    // With _opacityModifyRGB the colour is multiplied by alpha beforehand: a red of 1 at alpha 0.5
    // is stored as 127 instead of 255.
    const Color4B colour = _opacityModifyRGB
                               ? Color4B(channelByte(c.r * c.a), channelByte(c.g * c.a), channelByte(c.b * c.a),
                                         channelByte(c.a))
                               : Color4B(channelByte(c.r), channelByte(c.g), channelByte(c.b), channelByte(c.a));
    quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = colour;

    const float x = newPosition.x;
    const float y = newPosition.y;
    const float s = particle->size * 0.5f;
    // Unturned particles need no sine or cosine, so their corners are placed directly.
    if (particle->rotation == 0.0f) {
        placeVertex(quad->bl, x - s, y - s);
        placeVertex(quad->br, x + s, y - s);
        placeVertex(quad->tl, x - s, y + s);
        placeVertex(quad->tr, x + s, y + s);
        return;
    }
    // Turned clockwise by the rotation in degrees around the particle.
    const float r = -particle->rotation * kDegreesToRadians;
    // For a rotation of 90 the cosine is about 0 and the sine about -1, so the top right corner
    // (s, s) moves to (s, -s), a clockwise quarter turn.
    const float cr = std::cos(r);
    const float sr = std::sin(r);
    auto corner = [&](V3F_C4B_T2F& vertex, float dx, float dy) {
        placeVertex(vertex, dx * cr - dy * sr + x, dx * sr + dy * cr + y);
    };
    corner(quad->bl, -s, -s);
    corner(quad->br, s, -s);
    corner(quad->tl, -s, s);
    corner(quad->tr, s, s);
}

void ParticleSystemQuad::postStep() {
    // The flag is set before the early return, so draw learns of the step even when no buffer is
    // there to fill.
    _stepped = true;
    if (_buffersVBO[0] == 0 || !_quads) return;
    gl().BindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // The quads of the full count are sent, including those past the live ones, which draw leaves
    // out.
    gl().BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_totalParticles)),
                       _quads);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // In a batch node the node draws the quads; without a texture nothing shows.
    if (_batchNode || !_texture || !_quads || _particleIdx <= 0) return;
    _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, _quads, _particleIdx,
                      transform);
    // Stepped since the last frame, its quads changed: the frame's listing
    // takes them as changed without comparing them.
    _quadCommand.setMoved(_stepped && renderer->listsByRuns());
    // Until the next postStep the quads count as unmoved. The early return above leaves the flag
    // set, so a step taken while nothing was drawn is still reported at the next draw.
    _stepped = false;
    renderer->addCommand(&_quadCommand);
}

}  // namespace ge
