/*
 * Sets up two confetti particle systems: Ribbon falls from the whole top edge of the window,
 * ExplodeRibbon shoots up from one point for a second. Each create passes a new object to
 * initConfetti, which calls the class's own init; that sets the motion, life and size of the
 * pieces and ends with setConfettiTexture.
 */
#include "scenes/Ribbon.h"

#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/TextureCache.h"
#include "scenes/ExplodeRibbon.h"

namespace {

// The new system initialised and autoreleased, or null.
template <class T>
T* initConfetti(T* system, const std::string& textureFile, int totalParticles) {
    // On failure the object is deleted here, as nothing else owns it yet; deleting null does
    // nothing.
    if (system && system->init(textureFile, totalParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

}  // namespace

void setConfettiTexture(ge::ParticleSystemQuad* system, const std::string& textureFile) {
    ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(textureFile);
    // A missing picture is only logged, so init still succeeds.
    if (texture) {
        system->setTexture(texture);
    } else {
        ge::log("Confetti: no picture \"%s\"; the pieces have no texture", textureFile.c_str());
    }
    system->setBlendAdditive(false);
}

Ribbon* Ribbon::create(const std::string& textureFile, int totalParticles) {
    return initConfetti(new (std::nothrow) Ribbon(), textureFile, totalParticles);
}

bool Ribbon::init(const std::string& textureFile, int totalParticles) {
    if (!initWithTotalParticles(totalParticles)) return false;
    const ge::Size window = ge::Director::getInstance()->getWinSize();
    setDuration(-1);
    setEmitterMode(Mode::GRAVITY);
    setGravity(ge::Vec2(0, -150));
    setSpeed(280);
    setSpeedVar(80);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setPosition(ge::Vec2(window.width / 2, window.height));
    // Half the window's width to either side of the middle covers the whole top edge.
    setPosVar(ge::Vec2(window.width / 2, 0));
    setAngle(-90);
    setAngleVar(10);
    setLife(5);
    setLifeVar(0);
    // Pieces live 5 seconds, so this rate keeps the count level: with 100 particles, 20 are born
    // each second and 20 x 5 = 100 are in the air.
    setEmissionRate(static_cast<float>(totalParticles) / 5);
    setStartColor(ge::Color4F(1, 1, 1, 1));
    setStartColorVar(ge::Color4F(0, 0, 0, 0));
    setEndColor(ge::Color4F(1, 1, 1, 1));
    setStartSize(64);
    setEndSize(-1);
    setAutoRemoveOnFinish(true);
    setConfettiTexture(this, textureFile);
    return true;
}

ExplodeRibbon* ExplodeRibbon::create(const std::string& textureFile, int totalParticles) {
    return initConfetti(new (std::nothrow) ExplodeRibbon(), textureFile, totalParticles);
}

// Sets no position, so the creator has to place the burst.
bool ExplodeRibbon::init(const std::string& textureFile, int totalParticles) {
    if (!initWithTotalParticles(totalParticles)) return false;
    setDuration(1);
    setEmitterMode(Mode::GRAVITY);
    setGravity(ge::Vec2(0, -500));
    setSpeed(700);
    setSpeedVar(200);
    setRadialAccel(-200);
    setRadialAccelVar(-100);
    setPosVar(ge::Vec2(0, 0));
    // With the variation of 20 the pieces leave at 50 to 90 degrees, from up and to the right to
    // straight up.
    setAngle(70);
    setAngleVar(20);
    setLife(4);
    setLifeVar(1);
    setEmissionRate(1000);
    setStartColor(ge::Color4F(1, 1, 1, 1));
    setStartColorVar(ge::Color4F(1, 1, 1, 0));
    setEndColor(ge::Color4F(1, 1, 1, 1));
    setStartSize(48);
    setEndSize(-1);
    setAutoRemoveOnFinish(true);
    setConfettiTexture(this, textureFile);
    return true;
}
