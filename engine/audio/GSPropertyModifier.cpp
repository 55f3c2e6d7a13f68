/*
 * Moves one property of a sound object from a start to an end value as modify is called with a
 * growing t. init checks and retains the target and builds the interpolator; modify then asks the
 * interpolator for a value and hands it to the virtual hooks, which the subclasses map onto gain,
 * pan, pitch, master gain or volume. Until init has succeeded there is no interpolator and modify
 * does nothing, so the hooks may count on a target of the right class.
 */
#include "audio/GSPropertyModifier.h"

#include "audio/GSLongAudioSource.h"
#include "audio/GSSoundEngine.h"
#include "audio/GSSoundSource.h"
#include "base/Log.h"

namespace ge {

GSPropertyModifier::GSPropertyModifier() = default;

GSPropertyModifier::~GSPropertyModifier() {
    if (target_) target_->release();
    if (interpolator_) interpolator_->release();
}

bool GSPropertyModifier::init(Ref* target, GSInterpolationType interpolationType, float startVal, float endVal) {
    if (!target || !_allowableType(target)) {
        log("audio: a property modifier was given a target it cannot change");
        return false;
    }
    // Retained before the old target is released, since both may be the same object and its last
    // reference could go in between.
    target->retain();
    if (target_) target_->release();
    target_ = target;
    startValue_ = startVal;
    endValue_ = endVal;
    if (interpolator_) interpolator_->release();
    // The new interpolator's first reference belongs to this modifier, so no retain follows; the
    // next init or the destructor releases it.
    interpolator_ = new GSFloatInterpolator(interpolationType, startVal, endVal);
    stopTargetWhenComplete_ = false;
    return true;
}

void GSPropertyModifier::modify(float t) {
    if (!interpolator_) return;
    // Written so that a NaN t fails the test and counts as complete. There is no lower bound here,
    // so a negative t reaches the interpolator as it is.
    if (t < 1.0f) {
        _setTargetProperty(interpolator_->interpolate(t));
        return;
    }
    // The end value is set directly, so the property finishes exactly on it whatever the curve
    // yields near 1.
    _setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) _stopTarget();
}

void GSPropertyModifier::setStartValue(float startValue) {
    startValue_ = startValue;
    if (interpolator_) interpolator_->setStart(startValue);
}

void GSPropertyModifier::setEndValue(float endValue) {
    endValue_ = endValue;
    if (interpolator_) interpolator_->setEnd(endValue);
}

GSInterpolationType GSPropertyModifier::interpolationType() const {
    return interpolator_ ? interpolator_->interpolationType() : kIT_Linear;
}

void GSPropertyModifier::setInterpolationType(GSInterpolationType type) {
    if (interpolator_) interpolator_->setInterpolationType(type);
}

void GSPropertyModifier::_setTargetProperty(float) {}
float GSPropertyModifier::_getTargetProperty() { return 0.0f; }
void GSPropertyModifier::_stopTarget() {}
bool GSPropertyModifier::_allowableType(Ref*) const { return true; }

namespace {
// The unchecked cast relies on init, which stores a target only after _allowableType has confirmed
// its class by dynamic_cast.
GSSoundSource* soundSource(Ref* target) { return static_cast<GSSoundSource*>(target); }
}  // namespace

void GSSoundSourceModifier::_stopTarget() { soundSource(target_)->stop(); }
bool GSSoundSourceModifier::_allowableType(Ref* target) const { return dynamic_cast<GSSoundSource*>(target); }

void GSSoundSourceFader::_setTargetProperty(float value) { soundSource(target_)->setGain(value); }
float GSSoundSourceFader::_getTargetProperty() { return soundSource(target_)->gain(); }

void GSSoundSourcePanner::_setTargetProperty(float value) { soundSource(target_)->setPan(value); }
float GSSoundSourcePanner::_getTargetProperty() { return soundSource(target_)->pan(); }

void GSSoundSourcePitchBender::_setTargetProperty(float value) { soundSource(target_)->setPitch(value); }
float GSSoundSourcePitchBender::_getTargetProperty() { return soundSource(target_)->pitch(); }

// While the engine is muted this changes just the gain that unmuting restores, so a fade goes on
// unheard.
void GSSoundEngineFader::_setTargetProperty(float value) { static_cast<GSSoundEngine*>(target_)->setMasterGain(value); }
float GSSoundEngineFader::_getTargetProperty() { return static_cast<GSSoundEngine*>(target_)->masterGain(); }
void GSSoundEngineFader::_stopTarget() { static_cast<GSSoundEngine*>(target_)->stopAllSounds(); }
bool GSSoundEngineFader::_allowableType(Ref* target) const { return dynamic_cast<GSSoundEngine*>(target); }

void GSLongAudioSourceFader::_setTargetProperty(float value) {
    static_cast<GSLongAudioSource*>(target_)->setVolume(value);
}
float GSLongAudioSourceFader::_getTargetProperty() { return static_cast<GSLongAudioSource*>(target_)->volume(); }
void GSLongAudioSourceFader::_stopTarget() { static_cast<GSLongAudioSource*>(target_)->pause(); }
bool GSLongAudioSourceFader::_allowableType(Ref* target) const { return dynamic_cast<GSLongAudioSource*>(target); }

}  // namespace ge
