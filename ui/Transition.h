#pragma once
#include <cstdint>

// A screen transition, made by the game's CreateTransition and deleted by its
// ReleaseTransition.
class CTransition {
public:
    virtual ~CTransition() = default;
    virtual void Start() = 0;
    virtual void End() = 0;
    virtual void Update(int32_t milliseconds) = 0;
    virtual bool IsFinished() = 0;
    virtual void SetState(int32_t state) = 0;
    virtual void Reset() {}
    virtual void ReleaseResources() = 0;
    virtual void RestoreResources() = 0;
};
