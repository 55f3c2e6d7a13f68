#pragma once
// What the sound classes have in common: the two sentinel sound ids, the
// notification names, and the protocols of objects that can be muted and
// disabled, or played like a transport.
#include <cstdint>

#include "base/Ref.h"

namespace ge {

// The effect did not start: effects disabled, no working engine, the file did
// not load, or its sound group is silenced.
constexpr std::uint32_t GS_MUTE = 0xFEEDBAB;
// No source was free, or starting playback failed.
constexpr std::uint32_t GS_NO_SOURCE = 0xFEEDFAC;

// Posted when the shared audio manager has been created.
constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";
// Posted when a play fails and no OpenAL context is current.
constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";
// Posted, on the loader's thread, when an asynchronous buffer load is done.
constexpr const char* kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

// An object that can be muted and disabled. Reference counted, so that
// groups and modifiers can hold such objects.
class GSAudioInterruptProtocol : public Ref {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

class GSAudioTransportProtocol {
public:
    virtual ~GSAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

}  // namespace ge
