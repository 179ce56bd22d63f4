// The capture tool on a started core: its clock, its recordings' files, its
// keys and its overlays.
#include "tools/CaptureTool.h"

#include "files/StringManager.h"
#include "framework/BufferSurface.h"
#include "framework/Keyboard.h"
#include "items/WarpItem.h"
#include "platform/Clock.h"
#include "tests/core/FrameFixture.h"
#include "tests/support/AviReader.h"
#include "tests/support/StringTableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numbers>

namespace {

// Key codes in the engine's numbering. The digit keys are taken to follow one another from here,
// so preset 3 is key 2 + 3 - 1 = 4.
constexpr int32_t kKeyOne = 2;
constexpr int32_t kKeyG = 34;
constexpr int32_t kKeyL = 38;

// The keyboard stores platform codes, so the engine code is translated first. A key set down stays
// down until it is released by another call.
void SetKey(int32_t engineCode, bool down)
{
    GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(engineCode), down);
}

class CaptureToolTest : public FrameTest {
protected:
    CaptureToolTest()
    {
        // Time from this source stands still, so results do not depend on how long a test takes to
        // run.
        Platform::SetTimeSource([] { return uint64_t(1000000000); });
        // Written before the tool is created, because creation is when the settings take effect. A
        // test that changes them has to create the tool again.
        m_folder.Write("bin/qovi.ini", "[QOVICONFIG]\nOUTPUT_PATH=" + m_folder.File("out") +
                                           "\nCAM_PRESETS_PATH=" + m_folder.File("presets") + "\n");
        m_core->CreateCaptureTool();
        m_tool = m_core->GetCaptureTool();
    }
    ~CaptureToolTest() override
    {
        // The keyboard is shared through GetKeyboard(), so a test that leaves early on a failed
        // assertion could otherwise hand a pressed key to the next one.
        for (int32_t key = 0; key < kEngineKeyCount; ++key)
            SetKey(key, false);
    }

    // The names of the output folder's files, sorted.
    std::vector<std::string> Outputs() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.File("out")))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, and one test compares the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }

    void PressPreset(int32_t n)
    {
        // The key is down for exactly one call of the handler, so later polling does not see it
        // again.
        SetKey(kKeyOne + n - 1, true);
        m_tool->HandlePresetKeys();
        SetKey(kKeyOne + n - 1, false);
    }

    // The core's tool as it was when the fixture was built. A test that creates the tool again
    // must fetch a new pointer and not use this one.
    CCaptureTool* m_tool = nullptr;
};

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size is compared first because the unsigned subtraction would wrap round for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(CaptureCadenceTest, PalTakesEverySixthFrameAndNtscEveryFifth)
{
    // Frame counters 0 to 30 that a writer takes when both run; every other
    // counter draws the recording panel instead.
    struct Case {
        uint32_t counter;
        // NTSC comes first and PAL second, so {true, false} at counter 5 is a grab for NTSC alone.
        CCaptureTool::Grabs both;
    };
    // At 150 frames to a second of play time, every fifth frame makes 30 a second and every sixth
    // makes 25. The two meet at multiples of 30, here 0 and 30.
    const Case kTaken[] = {{0, {true, true}},   {5, {true, false}},  {6, {false, true}},  {10, {true, false}},
                           {12, {false, true}}, {15, {true, false}}, {18, {false, true}}, {20, {true, false}},
                           {24, {false, true}}, {25, {true, false}}, {30, {true, true}}};
    for (uint32_t c = 0; c <= 30; ++c) {
        const auto found = std::find_if(std::begin(kTaken), std::end(kTaken), [c](const Case& k) { return k.counter == c; });
        const CCaptureTool::Grabs both = found != std::end(kTaken) ? found->both : CCaptureTool::Grabs{};
        EXPECT_EQ(CCaptureTool::GrabsOf(CCaptureTool::kPalAndNtsc, c), both) << c;
        // A single mode keeps its own cadence and silences the other: at counter 30, where both
        // would grab, PAL mode expects {false, true}.
        EXPECT_EQ(CCaptureTool::GrabsOf(CCaptureTool::kPal, c), (CCaptureTool::Grabs{false, both.pal})) << c;
        EXPECT_EQ(CCaptureTool::GrabsOf(CCaptureTool::kNtsc, c), (CCaptureTool::Grabs{both.ntsc, false})) << c;
    }
}

TEST_F(CaptureToolTest, EachFrameAdvancesPlayTimeByOneHundredAndFiftiethOfASecond)
{
    // The first call leaves the clock at 0, so it takes 226 calls to reach 225 / 150 = 1.5
    // seconds, the 1500 milliseconds checked below.
    for (int frame = 0; frame < 226; ++frame) {
        m_tool->AdvanceClock();
        const double expected = frame / 150.0;
        const CTimer& clock = m_core->GetPlayClock();
        ASSERT_DOUBLE_EQ(clock.offset, expected) << frame;
    }
    EXPECT_EQ(m_core->GetPlayTimeMilliseconds(), 1500);
    EXPECT_EQ(m_tool->SendCommand("clockms", ""), "1500");
    // An unknown word gives no value at all, which callers can tell from the empty answer of a
    // known command such as StartCapture.
    EXPECT_EQ(m_tool->SendCommand("NoSuchWord", ""), std::nullopt);
}

TEST_F(CaptureToolTest, StartingTwiceOrStoppingTwiceDoesNothingMore)
{
    m_tool->StopRecording();
    EXPECT_EQ(Log().find("Arret de l'enregistrement"), std::string::npos);
    EXPECT_EQ(m_tool->SendCommand("StartCapture", ""), "");
    const std::string base = m_tool->GetBaseName();
    m_tool->StartRecording();
    EXPECT_EQ(m_tool->GetBaseName(), base);
    EXPECT_TRUE(m_tool->IsRecording());
    m_tool->StopRecording();
    m_tool->StopRecording();
    EXPECT_FALSE(m_tool->IsRecording());
    const std::string log = Log();
    // The first and last positions agree only while the text does not occur twice, so a second
    // start that logged again would fail here.
    EXPECT_EQ(log.find("(Manual)"), log.rfind("(Manual)"));
    EXPECT_EQ(log.find("Arret de l'enregistrement"), log.rfind("Arret de l'enregistrement"));
    const std::string stem = std::filesystem::path(base).filename().string();
    EXPECT_EQ(stem.rfind("interface_capture_", 0), 0u);
    std::vector<std::string> expected = {stem + ".cfg", stem + ".ntsc.avi", stem + ".pal.avi", stem + ".tga"};
    // The sound file exists only when the core has a sound manager. It goes in front because the
    // names are sorted by byte value, where the capital Q comes before the small letters.
    if (m_core->GetSoundManager())
        expected.insert(expected.begin(), stem + ".QelSound");
    EXPECT_EQ(Outputs(), expected);
}

TEST_F(CaptureToolTest, PresetsUsedDuringARecordingNameItsFilesAndLeaveTheHistoryEmpty)
{
    // Saving marks slots 3 and 5 as used. The history ignores unused slots, so without this the
    // key presses below would add nothing to the file names.
    m_tool->SendCommand("SaveCameraPreset", "3");
    m_tool->SendCommand("SaveCameraPreset", "5");
    m_tool->StartRecording();
    // The counters run from 1 to 12, giving each writer two frames. Counter 0, at which both would
    // grab, is not among them.
    for (int frame = 0; frame < 12; ++frame) {
        m_tool->AdvanceClock();
        m_tool->Update(true);
    }
    // The presets are chosen after the frames were taken, so the suffix is not yet known while
    // recording, and the finished files must still carry it.
    PressPreset(3);
    PressPreset(5);
    m_tool->StopRecording();
    EXPECT_TRUE(m_tool->Presets().History().empty());
    const std::vector<std::string> outputs = Outputs();
    // Together with the single match for each ending below, the total shows that no file is left
    // behind under a name without the suffix.
    ASSERT_EQ(outputs.size(), m_core->GetSoundManager() ? 5u : 4u);
    for (const char* end : {"_3_5.cfg", "_3_5.ntsc.avi", "_3_5.pal.avi", "_3_5.tga"})
        EXPECT_EQ(std::count_if(outputs.begin(), outputs.end(), [end](const std::string& n) { return EndsWith(n, end); }),
                  1) << end;
    EXPECT_TRUE(EndsWith(m_tool->GetBaseName(), "_3_5"));
    const SAviContents pal = ReadAviFile(m_tool->GetBaseName() + ".pal.avi");
    ASSERT_TRUE(pal.ok) << pal.error;
    EXPECT_EQ(pal.frames.size(), 2u) << "counters 6 and 12";
    const SAviContents ntsc = ReadAviFile(m_tool->GetBaseName() + ".ntsc.avi");
    ASSERT_TRUE(ntsc.ok) << ntsc.error;
    EXPECT_EQ(ntsc.frames.size(), 2u) << "counters 5 and 10";
}

TEST_F(CaptureToolTest, ADialogueHeardDuringTheRecordingAddsTheLocalisationCode)
{
    m_tool->StartRecording();
    // The notification alone marks the recording as localised, even with null for the last two
    // arguments.
    m_tool->NotifyDialogSound(12, nullptr, nullptr);
    m_tool->StopRecording();
    EXPECT_TRUE(EndsWith(m_tool->GetBaseName(), ".FR"));
    const std::vector<std::string> outputs = Outputs();
    EXPECT_EQ(std::count_if(outputs.begin(), outputs.end(), [](const std::string& n) { return EndsWith(n, ".FR.pal.avi"); }),
              1);
    m_tool->StartRecording();
    m_tool->StopRecording();
    EXPECT_FALSE(EndsWith(m_tool->GetBaseName(), ".FR")) << "each recording starts unlocalised";
}

TEST_F(CaptureToolTest, TheSettingsChooseTheFrameRatesExactly)
{
    struct Case {
        const char* value;
        int32_t mode;
    };
    // The value is matched with its exact case: "pal" is not recognised and falls back to both
    // rates.
    const Case kCases[] = {{"PAL", CCaptureTool::kPal}, {"NTSC", CCaptureTool::kNtsc},
                           {"pal", CCaptureTool::kPalAndNtsc}, {"", CCaptureTool::kPalAndNtsc}};
    for (const Case& c : kCases) {
        // Replaces the whole file, so the fixture's two paths are gone and the checks below see
        // the defaults, with both folders under bin.
        m_folder.Write("bin/qovi.ini", std::string("[QOVICONFIG]\nFPS_RECORD=") + c.value + "\n");
        m_core->CreateCaptureTool();
        CCaptureTool* tool = m_core->GetCaptureTool();
        EXPECT_EQ(tool->GetFpsMode(), c.mode) << c.value;
        EXPECT_EQ(tool->GetMaxRecordTime(), 20);
        EXPECT_EQ(tool->GetSmoothTime(), 1000);
        EXPECT_EQ(tool->GetOutputPath(), m_folder.File("bin/capture"));
        EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("bin/cam_presets")));
    }
}

TEST_F(CaptureToolTest, HoldingGForOneUpdateWidensTheViewByHalfADegree)
{
    CCamera& camera = CWarpItem::GetPanoramaCamera();
    // The camera is reached through a static function and not made by this test, so the result is
    // measured against its present value.
    const float before = camera.Fov();
    SetKey(kKeyG, true);
    m_tool->HandlePresetKeys();
    SetKey(kKeyG, false);
    // One degree is pi / 180 radians, so pi / 360 is the half degree that one update adds.
    EXPECT_FLOAT_EQ(camera.Fov(), before + float(std::numbers::pi / 360.0));
    EXPECT_EQ(camera.Width(), m_tool->GetWidth());
}

TEST_F(CaptureToolTest, ALanguageWhoseStringsDoNotLoadKeepsTheStringsAndTheLanguage)
{
    CStringTableWriter writer;
    writer.Add(7, "Bonjour");
    CStringManager table;
    ASSERT_TRUE(table.Load(writer.Build()));
    // Puts a known table in place, so that string 7 shows afterwards whether the failed change of
    // language touched the strings.
    m_core->GetStringManager() = table;
    const int32_t language = m_core->GetLanguageIndex();
    SetKey(kKeyL, true);
    m_tool->ProcessRequests();
    SetKey(kKeyL, false);
    EXPECT_EQ(m_core->GetStringManager().GetString(7), "Bonjour");
    EXPECT_EQ(m_core->GetLanguageIndex(), language);
    EXPECT_EQ(m_tool->GetLocalisation(), 0);
    EXPECT_EQ(Log().find("Changement Localisation"), std::string::npos);
}

TEST_F(CaptureToolTest, DecorAndSceneNamesCannotLeaveThePresetsFolder)
{
    struct Case {
        const char* decor;
        const char* scene;
        const char* file;
    };
    // Dots, slashes, colons and backslashes each become an underscore. "../.." gives five, and the
    // one that joins decor and scene makes the six in front of "etc_passwd".
    const Case kCases[] = {
        {"Garden", "Gate", "Garden_Gate.cfg"},
        {"../..", "etc/passwd", "______etc_passwd.cfg"},
        {"", "C:\\x", "__C__x.cfg"},
    };
    for (const Case& c : kCases) {
        const std::filesystem::path file = m_tool->PresetFile(c.decor, c.scene);
        // A separator that survived in either name would make the parent a different folder from
        // the presets path.
        EXPECT_EQ(file.parent_path().string(), m_tool->GetPresetsPath()) << c.decor;
        EXPECT_EQ(file.filename().string(), c.file) << c.decor;
    }
}

TEST_F(CaptureToolTest, TheOverlayLinesSayWhatTheToolDoes)
{
    m_tool->SendCommand("SaveCameraPreset", "2");
    m_tool->Presets().SetName(2, "AVeryLongPresetNameThatGoesOnAndOnForever");
    m_tool->Presets().Note(2);
    const std::vector<CCaptureTool::OverlayLine> help = m_tool->HelpOverlayLines();
    // Only some of the lines are listed, and the count below covers the rest. The presets are 15
    // pixels apart, so nine of them from 250 end at 370 and the dialogue line follows at 385. The
    // long name is cut to its first 32 characters.
    const std::vector<CCaptureTool::OverlayLine> expected = {
        {20, 10, "Qovi Capture Tool - v2006-06-21"},
        {20, 40, "Capture Stats. (Hide: v): displayed"},
        {20, 100, "Smooth Time (o/p) : 1000"},
        {20, 130, "Localization (l): FR"},
        {20, 235, "Transition To Camera Preset: (left shift + 1..9)"},
        {20, 250, "Cam. Preset[1]: <<Unused>>"},
        {20, 265, "Cam. Preset[2]: <<name>> => AVeryLongPresetNameThatGoesOnAnd"},
        {20, 385, "Dialog: Stopped"},
        {20, 400, "Dernier preset selectionne: [2]"},
        {20, 415, "Historique Presets (vider: b): [2]"},
        {20, 430, "In Hand: nothing"},
        {20, 445, "Capture FPS Config (x): from file"},
        {20, 460, "Capture FPS: PAL+NTSC"},
    };
    for (const CCaptureTool::OverlayLine& line : expected)
        EXPECT_NE(std::find(help.begin(), help.end(), line), help.end()) << line.text;
    EXPECT_EQ(help.size(), 30u);

    // No frame is advanced after the start, so the panel must show a length of 0.000 seconds.
    m_tool->StartRecording();
    const std::vector<CCaptureTool::OverlayLine> panel = m_tool->RecordingPanelLines();
    // The panel is placed from the right edge, so its expected position follows the tool's width.
    const int32_t x = m_tool->GetWidth() - 380;
    const std::vector<CCaptureTool::OverlayLine> panelExpected = {
        {x, 10, "MANUAL CAPTURING"},        {x, 25, "Recording..."},
        {x, 40, "Recording length: (0.000 sec)"}, {x, 100, "Transition Cam.: Stopped"},
        {x, 130, "F.O.V. : Indisponible"},  {x, 160, "Historique Presets: [2]"},
    };
    for (const CCaptureTool::OverlayLine& line : panelExpected)
        EXPECT_NE(std::find(panel.begin(), panel.end(), line), panel.end()) << line.text;
    m_tool->StopRecording();
}

TEST_F(CaptureToolTest, OverlayLinesAreDrawnWithTheirShadows)
{
    CBufferSurface surface(200, 40, CPixelFormat(CPixelFormat::kX8R8G8B8));
    // Fills the surface with mid grey, so that neither the text colour nor the black of the shadow
    // is present before drawing.
    std::fill_n(surface.bits, 200 * 40 * 4, uint8_t(0x80));
    CCaptureTool::DrawLines(surface, {{20, 12, "MMMM", 0xFFFF007A}});
    int text = 0, shadow = 0, outside = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            // Masks off the top byte, which carries no colour in this format.
            const uint32_t pixel = reinterpret_cast<const uint32_t*>(surface.Row(y))[x] & 0xFFFFFF;
            text += pixel == 0xFF007A;
            shadow += pixel == 0;
            // The text starts at 20, 12. Drawing may reach two pixels further left and up, but
            // anything changed beyond that counts as outside.
            outside += pixel != 0x808080 && (x < 18 || y < 10);
        }
    // These are lower bounds only, so the test does not depend on the exact shapes of the letters.
    EXPECT_GT(text, 10);
    EXPECT_GT(shadow, 4);
    EXPECT_EQ(outside, 0);
}

}  // namespace
