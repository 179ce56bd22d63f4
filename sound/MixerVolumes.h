#pragma once
// The mixer volumes the program found at start (wave-out, line, CD; 0..1),
// put back when it exits and after the sound start-up, which mutes the
// wave-out line while the device opens.
class CMixerVolumes {
public:
    // Reads wave-out, CD, then line, stopping at the first that fails.
    static bool Save();
    // Writes them back in the same order, stopping at the first failure.
    static bool Restore();
    // The exit-time restore: runs once however often it is called.
    static void RestoreAtExit();

    // Volumes 0..1, written as c | c << 8 with c = volume x 255 truncated.
    static bool SetWaveVolume(float volume);
    static bool SetCDVolume(float volume);
    static bool SetLineVolume(float volume);
    // Read back as (value >> 8) / 255.
    static bool GetWaveVolume(float& volume);
    static bool GetCDVolume(float& volume);
    static bool GetLineVolume(float& volume);

    // What Save last read (tests).
    static float SavedWaveVolume() { return s_wave; }

private:
    static inline float s_wave = 1.0f;
    static inline float s_line = 1.0f;
    static inline float s_cd = 1.0f;
    static inline bool s_restoredAtExit = false;
};
