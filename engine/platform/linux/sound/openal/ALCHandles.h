#pragma once
// The ALC device and context behind the opaque handles the audio classes
// pass around, so that only the sound layer's sources include the ALC headers.
#include <AL/alc.h>

namespace ge {

inline ALCdevice* alcDeviceOf(void* handle) { return static_cast<ALCdevice*>(handle); }
inline ALCcontext* alcContextOf(void* handle) { return static_cast<ALCcontext*>(handle); }

}  // namespace ge
