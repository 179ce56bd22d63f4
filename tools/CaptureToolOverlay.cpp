// The capture tool's help and statistics overlay and its recording panel,
// drawn into the locked frame surface.
#include "tools/CaptureTool.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "engine3d/Camera.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/Surface.h"

#include <cstdarg>

namespace {

// Turns the tool's state into lists of positioned text lines and draws them into the core's frame
// surface. The two line builders only read state, while DrawOverlay and DrawRecordingPanel lock
// the frame and pass the finished lists to DrawLines. The builders share the small line methods,
// so dialogue, held object, last preset and rate are worded alike in both. The frame has to stay
// locked for as long as text is being drawn.
constexpr int32_t kKeyS = 31;
constexpr uint32_t kShadow = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kHighlight = 0xFFFF007A;
constexpr int32_t kOverlayX = 20;
// Distance of the recording panel's left edge from the right of the screen: a width of 800 puts
// its text at x = 420.
constexpr int32_t kPanelOffset = 380;
constexpr int32_t kLineStep = 15;
constexpr size_t kShownNameLength = 32;
constexpr uint32_t kFrameLock = Ondrel::kSurfaceViewportLock | Ondrel::kSurfaceLockTarget;

CCore* Core() { return CCore::FindInstance(); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a result longer than 511 characters is cut rather than
// overrunning it. The attribute on the declaration lets the compiler check arguments against the
// format.
std::string Format(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

const char* kHelpLines[] = {
    "Capture screenshot (c)",
    "Capture video (r)",
    "Capture timed video (left shift+r)",
    "Capture sound only (right shift+r)",
    "Memorize Camera Preset: (right shift + 1..9)",
    "Restore Camera Preset: (1..9)",
    "Transition To Camera Preset: (left shift + 1..9)",
};

// False without a core or a scene, so the overlays then report the camera as stopped. This is not
// the plain opposite of IsCameraSettled, which is false in that case too.
bool CameraMoving()
{
    const CCore* core = Core();
    CScene* scene = core ? core->GetCurScene() : nullptr;
    return scene && !scene->IsViewSettled();
}

}  // namespace

std::string CCaptureTool::HeldLine() const
{
    const std::string held = HeldItemName();
    return held.empty() ? "In Hand: nothing" : "In Hand: " + held;
}

bool CCaptureTool::IsDialogPlaying() const
{
    const CCore* core = Core();
    CInterface* main = core ? core->GetMainInterface() : nullptr;
    return main && main->IsInDialog();
}

std::string CCaptureTool::DialogLine() const
{
    if (!IsDialogPlaying())
        return "Dialog: Stopped";
    // The second dialogue text is printed before the first.
    return "Dialog: RUNNING (" + m_dialogTexts[1] + " " + m_dialogTexts[0] + ")";
}

std::string CCaptureTool::FpsLine() const
{
    switch (m_fpsMode) {
    case kNtsc:
        return "Capture FPS: NTSC";
    case kPal:
        return "Capture FPS: PAL";
    case kPalAndNtsc:
        return "Capture FPS: PAL+NTSC";
    default:
        return "Capture FPS: ??";
    }
}

std::string CCaptureTool::LastPresetLine() const
{
    const std::vector<int32_t>& history = m_presets.History();
    // The empty test has to come first, since back() on an empty vector is undefined.
    return history.empty() ? "Dernier preset: aucun" : Format("Dernier preset selectionne: [%d]", history.back());
}

std::vector<CCaptureTool::OverlayLine> CCaptureTool::HelpOverlayLines() const
{
    const CCore* core = Core();
    const CDecor* decor = core ? core->GetCurDecor() : nullptr;
    const CScene* scene = core ? core->GetCurScene() : nullptr;
    std::vector<OverlayLine> lines;
    const auto add = [&](int32_t y, std::string text, uint32_t colour = kWhite) {
        lines.push_back({kOverlayX, y, std::move(text), colour});
    };
    add(10, "Qovi Capture Tool - v2006-06-21");
    add(40, m_showStatistics ? "Capture Stats. (Hide: v): displayed" : "Capture Stats. (Show: v): hidden");
    // With statistics hidden, only the title and the line naming the key that shows them again are
    // left.
    if (!m_showStatistics)
        return lines;
    add(55, "Level: " + (decor ? decor->GetName() : std::string()));
    add(70, "Location: " + (scene ? scene->GetName() : std::string()));
    add(85, CameraMoving() ? "Transition Cam.: RUNNING..." : "Transition Cam.: Stopped");
    add(100, Format("Smooth Time (o/p) : %d", GetSmoothTime()));
    // CurrentCamera falls back to the panorama camera and so never returns null; this line needs
    // no scene.
    add(115, Format("Field Of View, Change (g/h), Reset (f) : %.4f", double(CurrentCamera()->Fov())));
    add(130, std::string("Localization (l): ") + GetLocalisationCode());
    // From here y runs on: the seven help lines take 145 to 235, and the preset lines start at
    // 250. Nine presets end at 370, one step above the fixed row at 385. Another help line or
    // preset would run into that row unless the rows below move too.
    int32_t y = 145;
    for (const char* help : kHelpLines) {
        add(y, help);
        y += kLineStep;
    }
    for (int32_t n = 1; n < CCameraPresets::kCount; ++n, y += kLineStep) {
        // The name is cut to 32 characters to keep the line short. The temporary from substr lives
        // until Format has returned, so its c_str() stays valid for the call.
        const CCameraPreset preset = m_presets.Get(n);
        add(y, preset.used ? Format("Cam. Preset[%d]: <<name>> => %s", n, preset.name.substr(0, kShownNameLength).c_str())
                           : Format("Cam. Preset[%d]: <<Unused>>", n));
    }
    add(385, DialogLine(), IsDialogPlaying() ? kHighlight : kWhite);
    add(400, LastPresetLine());
    const std::string digits = m_presets.HistoryDigits();
    add(415, digits.empty() ? "Historique Presets: vide" : "Historique Presets (vider: b): [" + digits + "]");
    add(430, HeldLine());
    add(445, m_fpsFromFile ? "Capture FPS Config (x): from file" : "Capture FPS Config (x): from loc");
    add(460, FpsLine());
    return lines;
}

std::vector<CCaptureTool::OverlayLine> CCaptureTool::RecordingPanelLines() const
{
    const CCore* core = Core();
    // Used only to decide whether a field of view can be shown; unlike the help overlay, the panel
    // prints a placeholder when there is no scene.
    const bool scene = core && core->GetCurScene();
    const int32_t x = m_width - kPanelOffset;
    std::vector<OverlayLine> lines;
    const auto add = [&](int32_t y, std::string text, uint32_t colour = kWhite) {
        lines.push_back({x, y, std::move(text), colour});
    };
    add(10, m_auto.IsActive() ? "AUTOMATIC CAPTURING" : "MANUAL CAPTURING");
    add(25, m_timed ? Format("Timed Recording... (%d sec)", m_maxRecordTime) : "Recording...");
    add(40, Format("Recording length: (%.3f sec)", RecordedTime()));
    add(55, DialogLine(), IsDialogPlaying() ? kHighlight : kWhite);
    add(70, std::string("Localization: ") + GetLocalisationCode());
    add(85, HeldLine());
    const bool moving = CameraMoving();
    add(100, moving ? "Transition Cam.: RUNNING..." : "Transition Cam.: Stopped", moving ? kHighlight : kWhite);
    add(115, Format("Smooth Time : %d", GetSmoothTime()));
    add(130, scene ? Format("F.O.V. : %.4f", double(CurrentCamera()->Fov())) : "F.O.V. : Indisponible");
    add(145, LastPresetLine());
    const std::string digits = m_presets.HistoryDigits();
    add(160, digits.empty() ? "Historique Presets: vide" : "Historique Presets: [" + digits + "]");
    add(175, FpsLine());
    return lines;
}

void CCaptureTool::DrawLines(Ondrel::CSurface& surface, const std::vector<OverlayLine>& lines)
{
    for (const OverlayLine& line : lines) {
        // The shadow is drawn first so that the coloured text lies over it. A line at (20, 10)
        // gets its shadow there and its text at (18, 8).
        Ondrel::CSurface::DrawText(surface, line.x, line.y, line.text.c_str(), kShadow);
        Ondrel::CSurface::DrawText(surface, line.x - 2, line.y - 2, line.text.c_str(), line.colour);
    }
}

void CCaptureTool::DrawOverlay()
{
    CCore* core = Core();
    if (!core || !core->GetCurScene())
        return;
    // The S key shows the overlay only in developer mode, whereas m_overlayVisible, which
    // StopRecording sets, shows it in either mode.
    const bool asked = KeyDown(kKeyS) || m_overlayVisible;
    if (!asked || !(core->IsDevMode() || m_overlayVisible))
        return;
    Ondrel::CSurface& frame = *core->GetFrameSurface();
    Ondrel::CSurface::CScopedLock lock(frame, kFrameLock);
    DrawLines(frame, HelpOverlayLines());
}

// Called by Update on frames that neither writer takes, or during a sound-only recording, so the
// panel is not drawn ahead of a grab in the same update. It also marks the mouse position with an
// "O" and a dark copy one pixel down and right.
void CCaptureTool::DrawRecordingPanel()
{
    CCore* core = Core();
    if (!core)
        return;
    Ondrel::CSurface& frame = *core->GetFrameSurface();
    Ondrel::CSurface::CScopedLock lock(frame, kFrameLock);
    const CMouse& mouse = GetMouse();
    Ondrel::CSurface::DrawText(frame, mouse.GetX() + 1, mouse.GetY() + 1, "O", 0x00282828);
    Ondrel::CSurface::DrawText(frame, mouse.GetX(), mouse.GetY(), "O", 0x00FF8000);
    DrawLines(frame, RecordingPanelLines());
}
