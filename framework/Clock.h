#pragma once

// The performance-counter clock: seconds since an arbitrary origin.
class CClock {
public:
    // The first reading (made during static initialisation) asks the counter
    // frequency and throws Ondrel::CException with
    // "Win32 clock initialization failed." when the system has no such clock.
    static double GetTime();

private:
    CClock();
    static const CClock& Instance();

    double m_frequency = 0.0;
    double m_reciprocal = 0.0;
};
