#pragma once
// Passes mute and enable switches on to many sound objects at once: the
// sound engine, sources, long-audio sources, the audio manager or other
// groups. The group holds (retains) its children.
#include <vector>

#include "audio/GSAudioProtocols.h"

namespace ge {

class GSAudioInterruptTargetGroup : public GSAudioInterruptProtocol {
public:
    GSAudioInterruptTargetGroup();
    ~GSAudioInterruptTargetGroup() override;

    // The new child first takes the group's mute, then its enabled flag.
    void addAudioInterruptTarget(GSAudioInterruptProtocol* target);
    // Removes that very object (every time it was added).
    void removeAudioInterruptTarget(GSAudioInterruptProtocol* target);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<GSAudioInterruptProtocol*> children_;
};

}  // namespace ge
