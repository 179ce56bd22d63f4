#pragma once
#include "ui/Transition.h"

class C2DTexture;

// The base transition: the picture before the cut (captured at Start) fades
// out over the live new picture. Both pictures are screen-sized textures,
// cleared to opaque black when made.
class CScreenTransition : public CTransition {
public:
    CScreenTransition();
    ~CScreenTransition() override;

    void Start() override;
    bool Finish() override;
    bool Update(int32_t now) override;
    bool Draw() override;
    void SetDrawEnabled(bool enabled) override { m_drawing = enabled; }
    void SetParameters(const TransitionParameters& parameters) override { m_duration = parameters.duration; }
    void ReleaseResources() override;
    void RestoreResources() override;
    // Copies the back buffer into the new picture.
    virtual void CaptureNew();

    float GetProgress() const { return m_progress; }
    int32_t GetDuration() const { return m_duration; }
    bool IsFinished() const { return m_finished; }
    bool IsDrawing() const { return m_drawing; }
    C2DTexture* GetOldPicture() const { return m_old; }
    C2DTexture* GetNewPicture() const { return m_new; }
    // a = 255 - floor(t * 255), 255 outside 0..255.
    static int32_t AlphaOf(float progress);

protected:
    // Over when t is outside 0..1 or not a number; an over transition that
    // was not finished is finished (t = 1).
    bool CheckOver();
    // The set-up every draw shares (states pushed): pixel projection, no
    // culling, solid fill, the constant colour modulating the texture.
    static void BeginDraw(int32_t alpha);
    static void DrawPicture(C2DTexture* picture);
    static void EndDraw();
    void CreatePictures();
    void ReleasePictures();

    int32_t m_duration = 1000;
    float m_progress = 0.0f;
    int32_t m_startTime = -1;
    bool m_finished = true;
    bool m_drawing = true;
    C2DTexture* m_old = nullptr;
    C2DTexture* m_new = nullptr;
};
