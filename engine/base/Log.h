#pragma once
// The engine's printf-style log: one line to standard output, handed to the
// director's debug console as well. Any thread may log.
#include <cstdarg>

namespace ge {

class Console;

// Formats the message (cut at 16381 characters), adds "\n", writes it to
// standard output and flushes it, then passes it to the log console, if any.
void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

void logv(const char* format, va_list args);

// The console that also receives every line: the director sets its own while
// it lives and clears it before the console goes. Logging never creates the
// director.
void setLogConsole(Console* console);

}  // namespace ge
