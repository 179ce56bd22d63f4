#pragma once
#include <cstdint>

// What a transition's maker gives it: the duration, and for the black fade
// the script told when the veil has lifted (-1: none).
struct TransitionParameters {
    int32_t duration = 1000;
    int32_t scriptId = -1;
};

// A screen transition: made by the game's CreateTransition, started by the
// core, then updated and drawn after every frame until Draw says it is over.
class CTransition {
public:
    virtual ~CTransition() = default;
    virtual void Start() = 0;
    // The previous finished flag; an unfinished transition ends at t = 1.
    virtual bool Finish() = 0;
    // The drawing flag; the first update after Start switches drawing on.
    virtual bool Update(int32_t now) = 0;
    // Whether the transition is over.
    virtual bool Draw() = 0;
    virtual void SetDrawEnabled(bool enabled) = 0;
    virtual void SetParameters(const TransitionParameters& parameters) = 0;
    virtual void OnEnd() {}
    virtual void OnHook() {}
    // Around a display reset: the device pictures go and come back at the
    // display's new size.
    virtual void ReleaseResources() {}
    virtual void RestoreResources() {}
};
