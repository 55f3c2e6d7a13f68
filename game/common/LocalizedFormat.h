#pragma once
// Texts of the string table that hold printf-like placeholders ("time_format",
// "lb_tv_No", "lb_tv_segment") filled with the integers the code supplies.
// The table is outside input: it is checked before anything is formatted.
#include <string>
#include <vector>

// The text with each placeholder replaced by the next value. Accepted are
// "%%" and "%d" conversions with optional flags ("-", "+", " ", "0") and a
// width of at most two digits ("%02d"), exactly one for each value. Any other
// text comes back as it stands, unformatted, with a log line naming it.
std::string formatLocalized(const std::string& text, const std::vector<int>& values);
