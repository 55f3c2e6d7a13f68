#pragma once
// Changes one property of a sound object along a curve: each modify(t) with
// t from 0 to 1 sets the property to the curve's value at t (fades, pans,
// pitch bends). The owner calls modify with a rising t, for instance from a
// scheduled update. The target is retained for the modifier's life.
#include "audio/GSFloatInterpolator.h"

namespace ge {

class GSLongAudioSource;
class GSSoundEngine;
class GSSoundSource;

class GSPropertyModifier : public Ref {
public:
    GSPropertyModifier();
    ~GSPropertyModifier() override;

    // Takes the target (which must be of the accepted class: false, changing
    // nothing, otherwise), both values and a new interpolator of the type;
    // stopping the target when complete is off.
    bool init(Ref* target, GSInterpolationType interpolationType, float startVal, float endVal);

    // t < 1 sets the property to the curve's value; otherwise to the end
    // value, then stops the target when asked to.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float startValue);
    float endValue() const { return endValue_; }
    void setEndValue(float endValue);
    GSInterpolationType interpolationType() const;
    void setInterpolationType(GSInterpolationType type);
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }
    Ref* target() const { return target_; }

protected:
    // The hooks of each kind: the property set and read, the stop, and the
    // target class accepted. The base sets nothing, reads 0, stops nothing
    // and accepts any object.
    virtual void _setTargetProperty(float value);
    virtual float _getTargetProperty();
    virtual void _stopTarget();
    virtual bool _allowableType(Ref* target) const;

    GSFloatInterpolator* interpolator_ = nullptr;
    float startValue_ = 0.0f;
    float endValue_ = 0.0f;
    Ref* target_ = nullptr;
    bool stopTargetWhenComplete_ = false;
};

// What the kinds for a sound source share: they accept only a sound source
// and stop it.
class GSSoundSourceModifier : public GSPropertyModifier {
protected:
    void _stopTarget() override;
    bool _allowableType(Ref* target) const override;
};

// Gain of a sound source.
class GSSoundSourceFader : public GSSoundSourceModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

// Pan of a sound source.
class GSSoundSourcePanner : public GSSoundSourceModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

// Pitch of a sound source.
class GSSoundSourcePitchBender : public GSSoundSourceModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

// Master gain of the sound engine; stops all its sounds.
class GSSoundEngineFader : public GSPropertyModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(Ref* target) const override;
};

// Volume of a long-audio source; pauses it.
class GSLongAudioSourceFader : public GSPropertyModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(Ref* target) const override;
};

}  // namespace ge
