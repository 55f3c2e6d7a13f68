#pragma once
// The bookkeeping of an OpenAL source fed through a queue of buffers, shared
// by the players that stream into one.
#include <AL/al.h>

#include <vector>

namespace ge {

// Takes the buffers the source has played off its queue: each goes back to
// `freeBuffers`, and the oldest entry of `queued` (one entry a queued
// buffer) is dropped with it. The current context must be the source's.
template <class Queue>
void reclaimPlayedBuffers(ALuint source, Queue& queued, std::vector<ALuint>& freeBuffers) {
    alGetError();
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        queued.pop_front();
        freeBuffers.push_back(buffer);
    }
}

// The same for a source whose queued buffers need no entries of their own.
inline void reclaimPlayedBuffers(ALuint source, std::vector<ALuint>& freeBuffers) {
    struct Unlisted {
        bool empty() const { return false; }
        void pop_front() {}
    } queued;
    reclaimPlayedBuffers(source, queued, freeBuffers);
}

}  // namespace ge
