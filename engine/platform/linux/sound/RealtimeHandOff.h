#pragma once
// What a real-time sound thread hands to a thread of normal priority, so that
// it never waits for a lock that another thread holds (std::mutex gives no
// priority inheritance): its log lines (log() takes the standard output's
// and the console's locks, which the main thread holds while it logs) and
// calls that reach the rest of the game (the output listener posts to the
// main run loop).
//
// The sender copies its entry into a bounded lock-free queue and wakes the
// hand-off's thread through an eventfd: no lock, no allocation, nothing that
// waits; a full queue drops the entry, and the number dropped is said later.
// The hand-off's thread, at normal priority, does the entries in the order
// they were handed over. A signal handler may hand over too.
namespace ge {

// The entry's work, on the hand-off's thread: `number` and `text` as handed.
using HandOffTask = void (*)(long number, const char* text);

// Starts the hand-off's thread, once for the process (later calls return at
// once). From a thread of normal priority, before a real-time thread hands
// anything over: what is handed over before waits for it.
void startHandOff();

// Any thread, a signal handler included: `task` runs soon on the hand-off's
// thread with `number` and a copy of `text` (cut at 255 bytes; null for
// none). False when the queue was full and the entry was dropped.
bool handOff(HandOffTask task, long number = 0, const char* text = nullptr);

// Any thread but a signal handler: one log line (printf-style, cut at 255
// bytes), logged by the hand-off's thread.
void handOffLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Waits until everything handed over before the call has been done (for at
// most a second). Not on the hand-off's thread.
void flushHandOff();

}  // namespace ge
