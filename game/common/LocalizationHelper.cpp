#include "common/LocalizationHelper.h"

#include "platform/linux/LinuxLocale.h"

LocalizationHelper* LocalizationHelper::getInstance() {
    static LocalizationHelper helper;
    return &helper;
}

std::string LocalizationHelper::getCurrentLanguage() const { return ge::firstLanguageCode(); }
