#pragma once
// The texts of the alerts that the desktop glue shows the player: from the
// string table in the player's language, or the English text when the table
// has none.
#include <string>

// The text under `key`, else `english`.
std::string localizedAlertText(const char* key, const char* english);
// The one button of every alert ("alert_ok").
std::string alertOkButton();
