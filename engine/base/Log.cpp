/*
 * Formats a message into a stack buffer, writes it to standard output and hands the same text to
 * the registered console. One mutex guards the console pointer in both setLogConsole and logv.
 */
#include "base/Log.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/Console.h"

namespace ge {

namespace {
constexpr std::size_t kBufferSize = 16384;
constexpr std::size_t kMaxMessage = 16381;

std::mutex& consoleMutex() {
    static std::mutex mutex;
    return mutex;
}
Console*& logConsole() {
    static Console* console = nullptr;
    return console;
}
}  // namespace

void setLogConsole(Console* console) {
    std::lock_guard<std::mutex> lock(consoleMutex());
    logConsole() = console;
}

void logv(const char* format, va_list args) {
    char buffer[kBufferSize];
    // At most 16381 characters plus the newline and the terminator take 16383 bytes, so strcat
    // stays inside the buffer. A formatting error leaves an empty line.
    if (std::vsnprintf(buffer, kMaxMessage + 1, format, args) < 0) buffer[0] = '\0';
    std::strcat(buffer, "\n");
    std::fputs(buffer, stdout);
    std::fflush(stdout);

    // Held while the console takes the text, so that it cannot go meanwhile.
    std::lock_guard<std::mutex> lock(consoleMutex());
    if (Console* console = logConsole()) console->log(buffer);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

}  // namespace ge
