#pragma once
// Where the start-up's time goes: the phases from the process's entry to the
// first drawn frame, each with its wall time and the main thread's CPU time.
// The executable logs them with its first frame; the start-up benchmarks read
// them. Main thread only.
#include <string>
#include <vector>

class StartupPhases {
public:
    struct Phase {
        std::string name;
        double wallSeconds = 0;
        double cpuSeconds = 0;  // the main thread's
    };

    // The process's one record.
    static StartupPhases& get();

    // Starts the record again (no phases, the clocks from now).
    void restart();
    // Ends the phase that runs, if any, and starts the named one.
    void begin(const char* name);
    // Ends the phase that runs, if any.
    void end();

    const std::vector<Phase>& phases() const { return _phases; }
    // "name wall/cpu ms, ...; process CPU N ms": the phases in order, then the
    // CPU time of every thread of the process so far.
    std::string summary() const;

private:
    std::vector<Phase> _phases;
    bool _running = false;
    double _wallStart = 0;
    double _cpuStart = 0;
};
