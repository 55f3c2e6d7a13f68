#pragma once
// Confetti. A Ribbon rains pieces of one texture from the top edge of the
// window for as long as it lives (the sharing panels); ExplodeRibbon
// (ExplodeRibbon.h) is a one-second burst. Both are gravity-mode particle
// systems that remove themselves when finished.
#include <string>

#include "particles/ParticleSystemQuad.h"

class Ribbon : public ge::ParticleSystemQuad {
public:
    // Null when the particles cannot be allocated. A texture file that cannot
    // be loaded leaves the confetti without a texture (logged).
    static Ribbon* create(const std::string& textureFile, int totalParticles);

    virtual bool init(const std::string& textureFile, int totalParticles);
    using ge::ParticleSystemQuad::init;

protected:
    Ribbon() = default;
};
