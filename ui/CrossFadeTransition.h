#pragma once
#include "ui/ScreenTransition.h"

// Two stills cross-faded: the old picture fades out over the first frame of
// the new scene, captured once.
class CCrossFadeTransition : public CScreenTransition {
public:
    void Start() override;
    bool Draw() override;

    int32_t GetCaptureCount() const { return m_captures; }

private:
    int32_t m_captures = 0;
};
