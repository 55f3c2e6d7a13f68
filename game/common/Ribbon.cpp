#include "common/Ribbon.h"

#include <new>

#include "director/Director.h"
#include "base/Log.h"
#include "common/ExplodeRibbon.h"
#include "renderer/TextureCache.h"

namespace {

// The new system initialised and autoreleased, or null.
template <class T>
T* createConfetti(T* system, const std::string& textureFile, int totalParticles) {
    if (system && system->init(textureFile, totalParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

// The texture of the file through the texture cache, set on the system, and
// additive blending off; a file that cannot be loaded is logged.
void setConfettiTexture(ge::ParticleSystemQuad* system, const std::string& textureFile) {
    ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(textureFile);
    if (texture) {
        system->setTexture(texture);
    } else {
        ge::log("Confetti: no picture \"%s\"; the pieces have no texture", textureFile.c_str());
    }
    system->setBlendAdditive(false);
}

// What sets the two kinds of confetti apart.
struct ConfettiSettings {
    float duration;
    ge::Vec2 gravity;
    float speed, speedVariance;
    float radialAcceleration, radialVariance;
    ge::Vec2 positionVariance;
    float angle, angleVariance;
    float life, lifeVariance;
    float emissionRate;
    ge::Color4F startColorVariance;
    float startSize;
};

// Gravity mode, white pieces keeping their size, removed when finished.
bool initConfetti(ge::ParticleSystemQuad* system, const ConfettiSettings& settings, const std::string& textureFile,
                  int totalParticles) {
    if (!system->initWithTotalParticles(totalParticles)) return false;
    system->setDuration(settings.duration);
    system->setEmitterMode(ge::ParticleSystem::Mode::GRAVITY);
    system->setGravity(settings.gravity);
    system->setSpeed(settings.speed);
    system->setSpeedVar(settings.speedVariance);
    system->setRadialAccel(settings.radialAcceleration);
    system->setRadialAccelVar(settings.radialVariance);
    system->setPosVar(settings.positionVariance);
    system->setAngle(settings.angle);
    system->setAngleVar(settings.angleVariance);
    system->setLife(settings.life);
    system->setLifeVar(settings.lifeVariance);
    system->setEmissionRate(settings.emissionRate);
    system->setStartColor(ge::Color4F(1, 1, 1, 1));
    system->setStartColorVar(settings.startColorVariance);
    system->setEndColor(ge::Color4F(1, 1, 1, 1));
    system->setStartSize(settings.startSize);
    system->setEndSize(ge::ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setAutoRemoveOnFinish(true);
    setConfettiTexture(system, textureFile);
    return true;
}

}  // namespace

Ribbon* Ribbon::create(const std::string& textureFile, int totalParticles) {
    return createConfetti(new (std::nothrow) Ribbon(), textureFile, totalParticles);
}

bool Ribbon::init(const std::string& textureFile, int totalParticles) {
    const ge::Size window = ge::Director::getInstance()->getWinSize();
    const ConfettiSettings rain{
        ge::ParticleSystem::DURATION_INFINITY,   // for ever
        ge::Vec2(0, -150),                       // gravity
        280, 80,                                 // speed
        0, 0,                                    // radial acceleration
        ge::Vec2(window.width / 2, 0),           // across the top edge
        -90, 10,                                 // angle: down
        5, 0,                                    // life
        static_cast<float>(totalParticles) / 5,  // per second
        ge::Color4F(0, 0, 0, 0),                 // start colour variance
        64};                                     // size
    if (!initConfetti(this, rain, textureFile, totalParticles)) return false;
    setPosition(ge::Vec2(window.width / 2, window.height));
    return true;
}

ExplodeRibbon* ExplodeRibbon::create(const std::string& textureFile, int totalParticles) {
    return createConfetti(new (std::nothrow) ExplodeRibbon(), textureFile, totalParticles);
}

bool ExplodeRibbon::init(const std::string& textureFile, int totalParticles) {
    // Placed by the caller.
    const ConfettiSettings burst{
        1,                        // one second
        ge::Vec2(0, -500),        // gravity
        700, 200,                 // speed
        -200, -100,               // radial acceleration
        ge::Vec2(0, 0),           // from one point
        70, 20,                   // angle: up and to the right
        4, 1,                     // life
        1000,                     // per second: all at once
        ge::Color4F(1, 1, 1, 0),  // start colour variance: any colour
        48};                      // size
    return initConfetti(this, burst, textureFile, totalParticles);
}
