#pragma once

// Three times in seconds: the scheduler's time base and the core's clocks.
class CTimer {
public:
    void Reset() { start = elapsed = offset = 0.0; }

    double start = 0.0;
    double elapsed = 0.0;
    double offset = 0.0;
};
