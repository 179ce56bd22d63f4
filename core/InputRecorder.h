#pragma once

// Records keyboard and mouse input to a sequence file and plays it back.
class CInputRecorder {
public:
    CInputRecorder() = default;
    CInputRecorder(const CInputRecorder&) = delete;
    CInputRecorder& operator=(const CInputRecorder&) = delete;
};
