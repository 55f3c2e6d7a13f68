/*
 * Passes on the platform layer's answer for the player's language and keeps no copy of it.
 */
#include "common/LocalizationHelper.h"

#include "platform/linux/desktop/LinuxLocale.h"

LocalizationHelper* LocalizationHelper::getInstance() {
    static LocalizationHelper helper;
    return &helper;
}

std::string LocalizationHelper::getCurrentLanguage() const { return ge::firstLanguageCode(); }
