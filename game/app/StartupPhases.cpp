/*
 * Times consecutive stretches of work by reading a wall clock and the calling thread's CPU clock
 * when a phase opens and again when it closes. At most one phase is open, the last in the list, so
 * begin closes its predecessor before adding its own.
 */
#include "app/StartupPhases.h"

#include <time.h>

#include <cstdio>

namespace {

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

StartupPhases& StartupPhases::get() {
    static StartupPhases record;
    return record;
}

void StartupPhases::restart() {
    _phases.clear();
    _running = false;
}

void StartupPhases::begin(const char* name) {
    end();
    _phases.push_back(Phase{name, 0, 0});
    _running = true;
    _wallStart = clockSeconds(CLOCK_MONOTONIC);
    _cpuStart = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

void StartupPhases::end() {
    // A second call leaves the closed phase's times alone, and back() is not reached on an empty
    // list.
    if (!_running) return;
    _running = false;
    Phase& phase = _phases.back();
    phase.wallSeconds = clockSeconds(CLOCK_MONOTONIC) - _wallStart;
    phase.cpuSeconds = clockSeconds(CLOCK_THREAD_CPUTIME_ID) - _cpuStart;
}

std::string StartupPhases::summary() const {
    std::string text;
    char part[128];
    for (const Phase& phase : _phases) {
        // A phase of 0.0125 s wall and 0.004 s CPU prints as "12.5/4.0 ms"; one still open shows
        // 0.0/0.0.
        std::snprintf(part, sizeof part, "%s%s %.1f/%.1f ms", text.empty() ? "" : ", ", phase.name.c_str(),
                      phase.wallSeconds * 1e3, phase.cpuSeconds * 1e3);
        text += part;
    }
    std::snprintf(part, sizeof part, "; process CPU %.1f ms", clockSeconds(CLOCK_PROCESS_CPUTIME_ID) * 1e3);
    return text + part;
}
