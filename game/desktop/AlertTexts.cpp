/*
 * Looks up alert texts by key and gives the caller's English text when the key is absent.
 */
#include "desktop/AlertTexts.h"

#include "common/Localization.h"

std::string localizedAlertText(const char* key, const char* english) {
    ge::Localization* table = ge::Localization::getInstance();
    return table->hasString(key) ? table->getString(key) : english;
}

std::string alertOkButton() { return localizedAlertText("alert_ok", "OK!"); }
