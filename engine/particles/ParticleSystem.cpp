/*
 * Drives the particles from update, which first emits new ones, then ages and moves each live one
 * and passes it to updateQuadWithParticle, and finally calls postStep. The live particles fill the
 * slots from 0 to _particleCount - 1 without gaps: addParticle appends at the end and
 * removeParticleAt fills a hole with the last one, so their order can change. Before
 * initWithTotalParticles has allocated the array both limits in isFull are 0, so nothing is
 * emitted. The random draws in initParticle have a fixed order that seeded runs depend on.
 */
#include "particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/RandomGenerator.h"
#include "base/Scheduler.h"
#include "math/MathBase.h"
#include "particles/ParticleBatchNode.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

// A fresh random number from -1 to 1: 2 × (r × 2^-31) − 1 in single precision,
// r from the engine's generator.
float randomMinus1To1() {
    const float unit = static_cast<float>(RandomGenerator::shared().next()) * (1.0f / 2147483648.0f);
    return 2.0f * unit - 1.0f;
}

// value + variance × r with a fresh r.
float vary(float value, float variance) { return value + variance * randomMinus1To1(); }

// A NaN comes out as 0, because std::max returns its first argument when the comparison is false.
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Each channel of colour ± variance, kept within 0 to 1; drawn r, g, b, a.
Color4F varyColor(const Color4F& colour, const Color4F& variance) {
    // One statement per draw: as arguments of a single call the draws could happen in an
    // unspecified order, and a seeded run would give other colours.
    Color4F out;
    out.r = clamp01(vary(colour.r, variance.r));
    out.g = clamp01(vary(colour.g, variance.g));
    out.b = clamp01(vary(colour.b, variance.b));
    out.a = clamp01(vary(colour.a, variance.a));
    return out;
}

Vec2 transformPoint(const Mat4& m, const Vec2& p) {
    Vec3 out;
    // The fourth argument, w = 1, makes the matrix's translation count, so p is treated as a point
    // and not as a direction.
    m.transformVector(p.x, p.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // Matches the calloc in initWithTotalParticles; free accepts the null of a system that was
    // never initialised.
    std::free(_particles);
    if (_texture) _texture->release();
}

bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(int count) {
    // Checked before anything is freed, so a refused count leaves the existing particles as they
    // were.
    if (count < 0 || count > MAX_PARTICLES) {
        log("ParticleSystem: %d particles asked for; a system holds 0 to %d", count, MAX_PARTICLES);
        return false;
    }
    std::free(_particles);
    // At least one slot is requested even for a count of 0, since calloc may answer null for zero
    // elements and that would be taken for a lack of memory.
    _particles = static_cast<Particle*>(std::calloc(static_cast<size_t>(std::max(count, 1)), sizeof(Particle)));
    if (!_particles) {
        // The old array is already gone, so every count drops to 0 and isFull keeps emission away
        // from the null pointer.
        _allocatedParticles = 0;
        _totalParticles = 0;
        _particleCount = 0;
        log("ParticleSystem: no memory for %d particles", count);
        return false;
    }
    _totalParticles = count;
    _allocatedParticles = count;
    _particleCount = 0;
    if (_batchNode) {
        for (int i = 0; i < count; ++i) _particles[i].atlasIndex = static_cast<unsigned int>(i);
    }
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

// ---- emitting ----------------------------------------------------------------

bool ParticleSystem::addParticle() {
    // The count goes up only after the slot is filled in, and the new particle directly follows
    // the live ones.
    if (isFull()) return false;
    initParticle(&_particles[_particleCount]);
    ++_particleCount;
    return true;
}

// The random numbers are drawn in exactly the order of the statements below.
void ParticleSystem::initParticle(Particle* particle) {
    Particle& p = *particle;
    // A variance larger than the life can draw a negative time: life 1 with variance 2 ranges from
    // -1 to 3, and what lies below 0 becomes 0.
    p.timeToLive = std::max(0.0f, vary(_life, _lifeVar));
    // A particle that is born dead dies in its first update: its per-second
    // changes stay 0 instead of dividing by its zero life.
    const float perSecond = p.timeToLive > 0.0f ? 1.0f / p.timeToLive : 0.0f;

    p.pos.x = vary(_sourcePosition.x, _posVar.x);
    p.pos.y = vary(_sourcePosition.y, _posVar.y);

    const Color4F start = varyColor(_startColor, _startColorVar);
    const Color4F end = varyColor(_endColor, _endColorVar);
    p.color = start;
    // Changes are stored per second: a channel going from 0.2 to 0.8 over a life of 2 s gets (0.8
    // - 0.2) × 0.5 = 0.3.
    p.deltaColor = Color4F((end.r - start.r) * perSecond, (end.g - start.g) * perSecond,
                           (end.b - start.b) * perSecond, (end.a - start.a) * perSecond);

    p.size = std::max(0.0f, vary(_startSize, _startSizeVar));
    // The constant skips the draw for the end size, so this setting also shifts which random
    // numbers all later values receive.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, vary(_endSize, _endSizeVar));
        p.deltaSize = (endSize - p.size) * perSecond;
    }

    const float startSpin = vary(_startSpin, _startSpinVar);
    const float endSpin = vary(_endSpin, _endSpinVar);
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * perSecond;

    // GROUPED leaves startPos as it is, because update does not read it for that type.
    if (_positionType == PositionType::FREE) {
        p.startPos = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        p.startPos = _position;
    }

    const float a = vary(_angle, _angleVar) * kDegreesToRadians;

    if (_emitterMode == Mode::GRAVITY) {
        const float speed = vary(_speed, _speedVar);
        p.modeA.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.modeA.radialAccel = vary(_radialAccel, _radialAccelVar);
        p.modeA.tangentialAccel = vary(_tangentialAccel, _tangentialAccelVar);
        // Replaces the start spin drawn above, though deltaRotation still turns the particle
        // afterwards. A velocity of (0, 5) gives -90 degrees.
        if (_rotationIsDir) p.rotation = -std::atan2(p.modeA.dir.y, p.modeA.dir.x) * kRadiansToDegrees;
    } else {
        const float startRadius = vary(_startRadius, _startRadiusVar);
        // Drawn even when the constant below makes it unused; unlike the end size, the setting
        // therefore leaves the sequence of random numbers unchanged.
        const float endRadius = vary(_endRadius, _endRadiusVar);
        p.modeB.radius = startRadius;
        p.modeB.deltaRadius =
            _endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.0f : (endRadius - startRadius) * perSecond;
        p.modeB.angle = a;
        p.modeB.degreesPerSecond = vary(_rotatePerSecond, _rotatePerSecondVar) * kDegreesToRadians;
    }
}

void ParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    // Drops the saved-up emission time, so a later resetSystem does not begin with particles owed
    // from before.
    _emitCounter = 0.0f;
}

void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0.0f;
    // They keep their slots until the next update removes them. That update emits before it
    // removes, so a system that was full gets its first new particles one update later.
    for (int i = 0; i < _particleCount; ++i) _particles[i].timeToLive = 0.0f;
}

// ---- the frame step --------------------------------------------------------------

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    // Pairs with onEnter: the system neither emits nor ages its particles between leaving and
    // entering again.
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    if (_isActive && _emissionRate != 0.0f) {
        // Seconds per particle. At a rate of 10 this is 0.1, so a step of 0.25 s from an empty
        // counter emits two particles and carries 0.05 s over to the next update.
        const float rate = 1.0f / _emissionRate;
        if (!isFull()) {
            // No time is added while the system is full; otherwise a long full spell would end in
            // a burst as soon as slots came free.
            _emitCounter += dt;
            while (!isFull() && _emitCounter > rate) {
                addParticle();
                _emitCounter -= rate;
            }
        }
        // The duration runs on even while a full system emits nothing. Particles added above are
        // still stepped below, in this same update.
        _elapsed += dt;
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    _particleIdx = 0;
    Vec2 currentPosition = Vec2::ZERO;
    if (_positionType == PositionType::FREE) {
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        currentPosition = _position;
    }
    const Mat4 worldToNode = getWorldToNodeTransform();
    const Vec2 currentInNode = transformPoint(worldToNode, currentPosition);

    while (_particleIdx < _particleCount) {
        Particle& p = _particles[_particleIdx];
        p.timeToLive -= dt;
        if (p.timeToLive > 0.0f) {
            stepParticle(p, dt);
            Vec2 newPosition;
            if (_positionType == PositionType::FREE) {
                // Both points are taken into node space, so the system's movement since the birth
                // is subtracted. With no rotation or scale, a system that went from world x 100 to
                // 130 has a particle with pos.x 5 drawn at 5 - 30 = -25, which is still world x
                // 105.
                newPosition = p.pos - (currentInNode - transformPoint(worldToNode, p.startPos));
            } else if (_positionType == PositionType::RELATIVE) {
                // The same correction in the parent's space, where both positions are already
                // comparable without a transform.
                newPosition = p.pos - (currentPosition - p.startPos);
            } else {
                newPosition = p.pos;
            }
            if (_batchNode) newPosition += _position;
            updateQuadWithParticle(&p, newPosition);
            ++_particleIdx;
            continue;
        }

        // The index stays put, because the slot now holds the former last particle, which has not
        // been stepped yet. The loop still ends, since each pass either advances the index or
        // lowers the count.
        removeParticleAt(_particleIdx);
        if (_particleCount == 0 && _isAutoRemoveOnFinish && !_isActive) {
            // The parent may hold the last reference: keep this system alive
            // until the frame's pool is drained, past the end of this update
            // and of any subclass's update around it.
            retain();
            autorelease();
            unscheduleUpdate();
            removeFromParentAndCleanup(true);
            return;
        }
    }
    // Cleared only after the loop, so that updateQuadWithParticle can still see that a scale or
    // rotation setter ran since the last update.
    _transformSystemDirty = false;

    if (_visible && !_batchNode) postStep();
}

void ParticleSystem::stepParticle(Particle& p, float dt) {
    if (_emitterMode == Mode::GRAVITY) {
        Vec2 radial = Vec2::ZERO;
        // A particle exactly at the origin has no outward direction; leaving radial at zero avoids
        // dividing by a zero length.
        if (p.pos.x != 0.0f || p.pos.y != 0.0f) {
            const float length = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            radial = Vec2(p.pos.x / length, p.pos.y / length);
        }
        // The radial direction turned a quarter counter-clockwise: at (3, 4) radial is (0.6, 0.8)
        // and tangential is (-0.8, 0.6).
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 acceleration =
            radial * p.modeA.radialAccel + tangential * p.modeA.tangentialAccel + _gravity;
        // The velocity changes first, and the new velocity then moves the particle; swapping the
        // two lines would alter every path.
        p.modeA.dir += acceleration * dt;
        p.pos += p.modeA.dir * (dt * static_cast<float>(_yCoordFlipped));
    } else {
        p.modeB.angle += p.modeB.degreesPerSecond * dt;
        p.modeB.radius += p.modeB.deltaRadius * dt;
        // The position is rebuilt from angle and radius at each step, so the start position drawn
        // at birth has no effect here. Angle 0 with radius 50 lies at (-50, 0).
        p.pos.x = -std::cos(p.modeB.angle) * p.modeB.radius;
        p.pos.y = -std::sin(p.modeB.angle) * p.modeB.radius * static_cast<float>(_yCoordFlipped);
    }
    // The colour needs no clamp beyond rounding: update steps a particle only while it has time
    // left, so the steps add up to less than its life and stay between start and end.
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::removeParticleAt(int index) {
    Particle& p = _particles[index];
    // Saved before the copy below overwrites it. Each slot keeps its own atlas index whichever
    // particle moves in, so no two slots share a quad.
    const unsigned int atlasIndex = p.atlasIndex;
    const int last = _particleCount - 1;
    if (index != last) p = _particles[last];
    if (_batchNode) {
        _batchNode->disableParticle(_atlasIndex + static_cast<int>(atlasIndex));
        p.atlasIndex = atlasIndex;
    }
    --_particleCount;
}

void ParticleSystem::updateQuadWithParticle(Particle*, const Vec2&) {}

void ParticleSystem::postStep() {}

// ---- transform -----------------------------------------------------------------

void ParticleSystem::setScale(float scale) {
    _transformSystemDirty = true;
    Node::setScale(scale);
}

void ParticleSystem::setScaleX(float scaleX) {
    _transformSystemDirty = true;
    Node::setScaleX(scaleX);
}

void ParticleSystem::setScaleY(float scaleY) {
    _transformSystemDirty = true;
    Node::setScaleY(scaleY);
}

void ParticleSystem::setRotation(float rotation) {
    _transformSystemDirty = true;
    Node::setRotation(rotation);
}

// ---- texture and blending ----------------------------------------------------------

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // Retained before the old texture is released; the blend function is adapted last because it
    // reads the new texture.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc() {
    if (!_texture) return;
    const bool premultiplied = _texture->hasPremultipliedAlpha();
    _opacityModifyRGB = false;
    // Only the premultiplied function is adapted to the texture; another choice, such as additive,
    // stays as set, with _opacityModifyRGB false.
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (premultiplied) {
            _opacityModifyRGB = true;
        } else {
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc.src != blendFunc.src || _blendFunc.dst != blendFunc.dst) {
        _blendFunc = blendFunc;
        // May replace the function just stored: the premultiplied one does not survive on a
        // texture without premultiplied alpha.
        updateBlendFunc();
    }
}

bool ParticleSystem::isBlendAdditive() const { return _blendFunc == BlendFunc::ADDITIVE; }

void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        // Without a texture the premultiplied function is chosen for now; setTexture corrects it
        // through updateBlendFunc if the texture turns out otherwise.
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (!_texture || _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) {
    _batchNode = batchNode;
    if (batchNode) {
        // Numbers every allocated slot, live or not, since later particles take over the index of
        // their slot. The bound is the allocated count because _totalParticles can be set higher
        // than the array reaches.
        for (int i = 0; i < _allocatedParticles; ++i) _particles[i].atlasIndex = static_cast<unsigned int>(i);
    }
}

}  // namespace ge
