#pragma once
// OpenAL Soft's events (AL_SOFT_events, AL_SOFTX_events before it): OpenAL's
// own thread of a context tells a callback when a source has played a buffer
// or changed its state. The mixer alone reports state changes: a source that
// plays to its end or is paused as it plays; a source the program stops,
// rewinds or deletes is not reported.
#include <AL/al.h>

namespace ge {

using ALEventCallback = void(AL_APIENTRY*)(ALenum type, ALuint object, ALuint param, ALsizei length,
                                           const ALchar* message, void* user);

enum ALEventKind { kBufferCompletedEvents = 1, kSourceStateEvents = 2 };

// For the context current on the calling thread: the events of `kinds`
// (ALEventKind bits) go to `callback`; a null callback turns them off and
// waits until the callback is no longer running. False where OpenAL has no
// such events.
bool setALEvents(ALEventCallback callback, void* user, int kinds);

}  // namespace ge
