#pragma once
// The engine's printf-style log: one line to standard output.
#include <cstdarg>

namespace ge {

void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

void logv(const char* format, va_list args);

}  // namespace ge
