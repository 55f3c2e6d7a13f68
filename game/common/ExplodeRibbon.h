#pragma once
// A one-second burst of confetti thrown up and to the side from where the
// caller puts it (the arena's name card); it removes itself once its last
// piece has fallen.
#include <string>

#include "particles/ParticleSystemQuad.h"

class ExplodeRibbon : public ge::ParticleSystemQuad {
public:
    // Null when the particles cannot be allocated; see Ribbon::create.
    static ExplodeRibbon* create(const std::string& textureFile, int totalParticles);

    virtual bool init(const std::string& textureFile, int totalParticles);
    using ge::ParticleSystemQuad::init;

protected:
    ExplodeRibbon() = default;
};
