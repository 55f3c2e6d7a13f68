#include "support/AudioPlayerTestAccess.h"

#include <algorithm>

#include "platform/linux/sound/openal/AudioDevice.h"

namespace ge {

double AudioPlayerTestAccess::queuedSeconds(const AudioPlayer& player) {
    ThreadContextScope scope(player._context);
    std::lock_guard<std::mutex> lock(player._mutex);
    sf_count_t frames = 0;
    for (const AudioPlayer::Queued& q : player._queue) frames += q.frames;
    ALint state = AL_INITIAL, offset = 0, processed = 0;
    alGetSourcei(player._source, AL_SOURCE_STATE, &state);
    alGetSourcei(player._source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(player._source, AL_BUFFERS_PROCESSED, &processed);
    alGetError();
    // The offset counts from the head of the queue, played buffers included;
    // a source that ran dry has played them all.
    sf_count_t played = std::max<ALint>(offset, 0);
    if (state == AL_STOPPED) {
        played = 0;
        for (const AudioPlayer::Queued& q : player._queue) {
            if (processed-- <= 0) break;
            played += q.frames;
        }
    }
    return static_cast<double>(frames - std::min(frames, played)) / player._info.samplerate;
}

}  // namespace ge
