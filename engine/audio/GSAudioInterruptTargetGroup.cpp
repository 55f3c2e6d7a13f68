/*
 * Forwards mute and enable changes to a list of children, holding one reference per list entry, so
 * a target added twice is retained and notified twice.
 */
#include "audio/GSAudioInterruptTargetGroup.h"

#include <algorithm>

namespace ge {

// Room for 32 entries up front; the list can still grow beyond that.
GSAudioInterruptTargetGroup::GSAudioInterruptTargetGroup() { children_.reserve(32); }

GSAudioInterruptTargetGroup::~GSAudioInterruptTargetGroup() {
    for (GSAudioInterruptProtocol* child : children_) child->release();
}

void GSAudioInterruptTargetGroup::addAudioInterruptTarget(GSAudioInterruptProtocol* target) {
    if (!target) return;
    target->setMute(mute_);
    target->setEnabled(enabled_);
    target->retain();
    children_.push_back(target);
}

void GSAudioInterruptTargetGroup::removeAudioInterruptTarget(GSAudioInterruptProtocol* target) {
    // Every place it holds, as often as it was added.
    auto kept = std::remove(children_.begin(), children_.end(), target);
    // Counted before the erase moves the end; the references are released once the list no longer
    // holds the pointer.
    long count = children_.end() - kept;
    children_.erase(kept, children_.end());
    while (count-- > 0) target->release();
}

void GSAudioInterruptTargetGroup::setMute(bool mute) {
    // An unchanged value is not forwarded, so a child switched on its own keeps its setting until
    // the group's value changes.
    if (mute == mute_) return;
    mute_ = mute;
    for (GSAudioInterruptProtocol* child : children_) child->setMute(mute);
}

void GSAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    for (GSAudioInterruptProtocol* child : children_) child->setEnabled(enabled);
}

}  // namespace ge
