#pragma once
// A node that emits small textured particles at a steady rate and moves,
// colours, grows and spins each one over its life. Gravity mode: particles fly
// from the source with a speed and direction, pulled by gravity and by radial
// and tangential accelerations. Radius mode: particles circle the source with
// a changing radius. The settings come from a particle property list or are set
// one by one after initWithTotalParticles.
//
// This class runs the emitter and the simulation in its per-frame update; a
// subclass turns the live particles into something drawable through the two
// hooks updateQuadWithParticle and postStep. Random numbers come from the
// engine's generator (RandomGenerator::shared), drawn in a fixed order per
// particle (see initParticle), so that a run after the same seed repeats
// exactly. Main thread only.
#include <algorithm>
#include <string>

#include "base/Types.h"
#include "base/Value.h"
#include "math/Vec2.h"
#include "scene/Node.h"
#include "sprites/TextureProtocol.h"

namespace ge {

class ParticleBatchNode;
class Texture2D;

// One particle. The particles of a system are one zero-filled array.
struct Particle {
    Vec2 pos;       // relative to the emission origin
    Vec2 startPos;  // where the system was at birth (world or node space by position type)
    Color4F color;
    Color4F deltaColor;  // per second
    float size;
    float deltaSize;
    float rotation;  // degrees
    float deltaRotation;
    float timeToLive;  // seconds left
    unsigned int atlasIndex;  // the particle's quad in a batch node

    // Gravity mode.
    struct {
        Vec2 dir;  // velocity
        float radialAccel;
        float tangentialAccel;
    } modeA;

    // Radius mode.
    struct {
        float angle;             // radians
        float degreesPerSecond;  // radians per second, despite the name
        float radius;
        float deltaRadius;
    } modeB;
};

class ParticleSystem : public Node, public TextureProtocol {
public:
    enum class Mode {
        GRAVITY = 0,
        RADIUS = 1,
    };

    enum class PositionType {
        FREE = 0,      // live in world space: stay where emitted when the system moves
        RELATIVE = 1,  // kept in the parent's space: stay when the system's own position changes
        GROUPED = 2,   // move with the system
    };

    // The end size equals the start size.
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    // The end radius equals the start radius.
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;
    // Emits for ever.
    static constexpr float DURATION_INFINITY = -1.0f;
    // The most particles a system takes: far more than one effect needs (the
    // renderer draws any number of quads, in runs that its 16-bit indices
    // reach), yet a damaged property list cannot ask for gigabytes.
    static constexpr int MAX_PARTICLES = 1 << 16;

    ~ParticleSystem() override;

    // Reads the property list found for `filename` through the file layer.
    // False, with a log line, when the file is missing or is not a property list.
    bool initWithFile(const std::string& filename);
    // Reads a property list; `dirname` (empty or ending in "/") is where its
    // texture file is looked for. False for a particle count that is not from
    // 0 to MAX_PARTICLES and for an unknown "emitterType". A missing, damaged or
    // oversized embedded image leaves the system without a texture (log line).
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname);
    // Allocates `count` zeroed particles and restores the defaults of the
    // blend function, position type, emitter mode and removal. False for a
    // count outside 0 to MAX_PARTICLES (log line) or when memory runs out.
    virtual bool initWithTotalParticles(int count);

    // Starts the next particle; false when the system is full.
    bool addParticle();
    void initParticle(Particle* particle);
    // Emits again from the start; the live particles die in the next update.
    void resetSystem();
    // Ends emission; the live particles finish their lives.
    void stopSystem();
    // Full when the count reaches the total or the allocated slots, whichever
    // is smaller (a total set above the slots, or a count left above a
    // smaller total, never lets emission write past them).
    bool isFull() const { return _particleCount >= std::min(_totalParticles, _allocatedParticles); }

    // Node overrides.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setScale(float scale) override;
    using Node::setScale;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setRotation(float rotation) override;
    void setOpacityModifyRGB(bool modify) override { _opacityModifyRGB = modify; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // Writes the drawable form of one live particle at its new position
    // (node space); the loop index is _particleIdx. Nothing here.
    virtual void updateQuadWithParticle(Particle* particle, const Vec2& newPosition);
    // Runs after each update while the system is visible. Nothing here.
    virtual void postStep();
    virtual void updateWithNoTime() { update(0.0f); }

    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // Gravity mode (the getters answer the field in either mode).
    virtual const Vec2& getGravity() const { return _gravity; }
    virtual void setGravity(const Vec2& gravity) { _gravity = gravity; }
    virtual float getSpeed() const { return _speed; }
    virtual void setSpeed(float speed) { _speed = speed; }
    virtual float getSpeedVar() const { return _speedVar; }
    virtual void setSpeedVar(float speedVar) { _speedVar = speedVar; }
    virtual float getTangentialAccel() const { return _tangentialAccel; }
    virtual void setTangentialAccel(float t) { _tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return _tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { _tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return _radialAccel; }
    virtual void setRadialAccel(float t) { _radialAccel = t; }
    virtual float getRadialAccelVar() const { return _radialAccelVar; }
    virtual void setRadialAccelVar(float t) { _radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return _rotationIsDir; }
    virtual void setRotationIsDir(bool t) { _rotationIsDir = t; }

    // Radius mode.
    virtual float getStartRadius() const { return _startRadius; }
    virtual void setStartRadius(float radius) { _startRadius = radius; }
    virtual float getStartRadiusVar() const { return _startRadiusVar; }
    virtual void setStartRadiusVar(float radiusVar) { _startRadiusVar = radiusVar; }
    virtual float getEndRadius() const { return _endRadius; }
    virtual void setEndRadius(float radius) { _endRadius = radius; }
    virtual float getEndRadiusVar() const { return _endRadiusVar; }
    virtual void setEndRadiusVar(float radiusVar) { _endRadiusVar = radiusVar; }
    virtual float getRotatePerSecond() const { return _rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { _rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { _rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);

    // Kept for a batch node's paths; nothing here makes one.
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(ParticleBatchNode* batchNode);

    virtual int getTotalParticles() const { return _totalParticles; }
    // Stores the count; the quad system reallocates.
    virtual void setTotalParticles(int totalParticles) { _totalParticles = totalParticles; }

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    virtual void updateBlendFunc();

    // Plain properties.
    const std::string& getPlistFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    void setConfigName(const std::string& name) { _configName = name; }
    int getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int index) { _atlasIndex = index; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& position) { _sourcePosition = position; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& posVar) { _posVar = posVar; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float sizeVar) { _startSizeVar = sizeVar; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float sizeVar) { _endSizeVar = sizeVar; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float spinVar) { _startSpinVar = spinVar; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float spin) { _endSpin = spin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float spinVar) { _endSpinVar = spinVar; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    void setYCoordFlipped(int flipped) { _yCoordFlipped = flipped; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }

    // Working state.
    int getParticleCount() const { return _particleCount; }
    // The live particles, packed at the front of the array.
    const Particle* getParticles() const { return _particles; }
    float getElapsed() const { return _elapsed; }

protected:
    ParticleSystem();

    // Moves a live particle dt seconds on: position by the emitter mode,
    // colour, size and rotation.
    void stepParticle(Particle& particle, float dt);
    // Replaces the dead particle at `index` by the last live one.
    void removeParticleAt(int index);
    // Sets the texture read from the property list (see initWithDictionary).
    void loadTextureFromDictionary(const ValueMap& dictionary, const std::string& dirname);

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    Vec2 _gravity;
    float _speed = 0.0f;
    float _speedVar = 0.0f;
    float _tangentialAccel = 0.0f;
    float _tangentialAccelVar = 0.0f;
    float _radialAccel = 0.0f;
    float _radialAccelVar = 0.0f;
    bool _rotationIsDir = false;

    float _startRadius = 0.0f;
    float _startRadiusVar = 0.0f;
    float _endRadius = 0.0f;
    float _endRadiusVar = 0.0f;
    float _rotatePerSecond = 0.0f;
    float _rotatePerSecondVar = 0.0f;

    Particle* _particles = nullptr;
    std::string _configName;
    float _emitCounter = 0.0f;
    // The update's loop index; after it, the number of live particles written.
    int _particleIdx = 0;
    ParticleBatchNode* _batchNode = nullptr;  // not retained
    int _atlasIndex = 0;
    bool _transformSystemDirty = false;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;

private:
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;
};

}  // namespace ge
