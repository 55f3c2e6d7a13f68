#pragma once
// The channel knob of the leaderboard television: a round button whose face
// carries the numbers 1 to n on a circle (the first at the top, running
// clockwise), one per channel, and a pointer turned to the selected one. The
// television handles taps like any button's; the knob only draws.
#include "ui/Button.h"

namespace ge {
class Sprite;
}  // namespace ge

class ChannelButton : public ge::ui::Button {
public:
    static constexpr float CENTER_X = 58;
    static constexpr float CENTER_Y = 76;
    static constexpr float NUMBER_RADIUS = 44;

    // A knob of n channels; null when its sprite frames are missing. Shows no
    // number until the first setChannel.
    static ChannelButton* create(int channelCount);
    ~ChannelButton() override;

    // Draws the numbers (white for the selected one when highlighted, green
    // otherwise) and turns the pointer to position index (0-based). With no
    // channels only the face is drawn (the pointer hidden, at 0 degrees).
    void setChannel(int index, bool highlight);

    int getChannelCount() const { return _channelCount; }
    ge::Sprite* getPointer() const { return _pointer; }
    ge::Node* getNumbers() const { return _numbers; }

private:
    ChannelButton() = default;
    bool initWithChannels(int channelCount);

    int _channelCount = 0;
    ge::Sprite* _pointer = nullptr;
    ge::Node* _numbers = nullptr;
};
