#pragma once
#include "ui/Widget.h"

#include <cstdint>

// Draws the translucent backdrop behind a text panel; the in-game interface
// implements it.
class ITextBackdrop {
public:
    virtual ~ITextBackdrop() = default;
    virtual void DrawTextBackdrop(int32_t alpha) = 0;
};

// A text panel whose backdrop fades in or out over 200 ms. A panel fading in
// shows its text only once the backdrop is complete; one fading out hides
// its text at once and itself at the end.
class CFadingPanel : public CWidget {
public:
    static constexpr float kOpaque = 128.0f;
    static constexpr int32_t kFadeTime = 200;

    using CWidget::CWidget;
    ~CFadingPanel() override = default;

    void Draw() override;
    // The immediate show or hide.
    void SetVisible(bool visible) override;
    void Update(int32_t time) override;
    void FadeTo(bool in);

    void SetBackdrop(ITextBackdrop* backdrop) { m_backdrop = backdrop; }
    float GetAlpha() const { return m_alpha; }
    bool IsDone() const { return m_done; }
    bool IsFadingIn() const { return m_fadingIn; }

private:
    void ShowItem(bool show);

    ITextBackdrop* m_backdrop = nullptr;
    bool m_done = true;
    bool m_fadingIn = false;
    int32_t m_lastUpdate = 0;
    float m_alpha = 0.0f;
};
