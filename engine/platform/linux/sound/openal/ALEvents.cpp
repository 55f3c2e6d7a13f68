#include "platform/linux/sound/openal/ALEvents.h"

namespace ge {

namespace {

// Asked for by name: the headers of older OpenAL Soft releases lack them.
using EventControlFunction = void(AL_APIENTRY*)(ALsizei count, const ALenum* types, ALboolean enable);
using EventCallbackFunction = void(AL_APIENTRY*)(ALEventCallback callback, void* user);

}  // namespace

bool setALEvents(ALEventCallback callback, void* user, int kinds) {
    if (!alIsExtensionPresent("AL_SOFT_events") && !alIsExtensionPresent("AL_SOFTX_events")) return false;
    auto control = reinterpret_cast<EventControlFunction>(alGetProcAddress("alEventControlSOFT"));
    auto setCallback = reinterpret_cast<EventCallbackFunction>(alGetProcAddress("alEventCallbackSOFT"));
    ALenum types[2];
    ALsizei count = 0;
    if (kinds & kBufferCompletedEvents) types[count++] = alGetEnumValue("AL_EVENT_TYPE_BUFFER_COMPLETED_SOFT");
    if (kinds & kSourceStateEvents) types[count++] = alGetEnumValue("AL_EVENT_TYPE_SOURCE_STATE_CHANGED_SOFT");
    if (!control || !setCallback || count == 0) return false;
    for (ALsizei i = 0; i < count; ++i) {
        if (types[i] == 0) return false;
    }
    alGetError();
    // Off: the events stop before the callback goes, so that none reaches it.
    if (!callback) control(count, types, AL_FALSE);
    setCallback(callback, user);
    if (callback) control(count, types, AL_TRUE);
    if (alGetError() == AL_NO_ERROR) return true;
    if (callback) {
        control(count, types, AL_FALSE);
        setCallback(nullptr, nullptr);
        alGetError();
    }
    return false;
}

}  // namespace ge
