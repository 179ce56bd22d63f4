/*
 * Builds a small game install in a temporary folder, starts a core on it and gives tests a
 * workshop they can open, step and search by widget name. The constructor writes scripts, sprites,
 * a level and a string table, then creates the core, adds the objects' items and connects the
 * workshop inventory and HUD to the fixture's own members. A test may then enter the scene, open
 * the workshop, move the clock and run frames. Clock, core instance, inventory, HUD and mouse are
 * shared by the whole process, so only one fixture may live at a time, and the destructor detaches
 * them.
 */
#include "tests/support/AtelierFixture.h"

#include "core/Interface.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "game/WorkshopInventory.h"
#include "platform/Clock.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/WindowFixture.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <cstdlib>

namespace {

// Milliseconds, moved only by the fixture. The time source multiplies by 1000000, which makes
// nanoseconds.
uint64_t g_clock = 0;

// The position in this list sets the description id, so "Banane" gets 200, "Corde" 203 and
// "Sextant" 219. The range 200 to 219 stays clear of the other ids in the string table.
const std::vector<std::string> kObjects = {
    "Banane",      "Casque",     "Couteau",        "Corde",        "GrosseCorde",      "CasquePleinDeSel",
    "CordeDePendu", "CordeLongue", "AppareilDePlongee", "BananeEnMorceaux", "ResineChaude", "ResineFroide",
    "MancheDeCouteau", "LameDeCouteau", "Cordelette", "MontreMarine", "Engrenages", "BoitierDeMontre",
    "CordesNouees", "Sextant",
};

// Each frame is a filled 8 by 8 square whose low colour byte is 20 times its index, so frames
// differ: frame 9 of the ten-frame tab sprite has 180.
std::string Sprite(int32_t frames)
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    for (int32_t i = 0; i < frames; ++i)
        writer.AddFrame(SpriteImage::Filled(8, 8, 0xFF000000u | uint32_t(i * 20)));
    const std::vector<uint8_t> bytes = writer.Build();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::string> CRecordingHud::Lines(const std::string& prefix) const
{
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix without scanning the line.
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

const std::vector<std::string>& CAtelierFixture::Objects() { return kObjects; }

// An unknown name gives -1, the same value the constructor passes as the long description id.
int32_t CAtelierFixture::DescriptionId(const std::string& object)
{
    for (size_t i = 0; i < kObjects.size(); ++i)
        if (kObjects[i] == object)
            return 200 + int32_t(i);
    return -1;
}

CAtelierFixture::CAtelierFixture()
{
    // The last argument 0 keeps a driver already chosen in the environment. It has to come before
    // the core starts, as SDL reads the variable when its video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The clock outlives a fixture, so it is set again here; otherwise a test would start at the
    // time the last one reached.
    g_clock = 1000000;
    Platform::SetTimeSource([] { return g_clock * 1000000; });
    std::string list = "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                       "AddFile(\"Txt\\demo.bin\",255,0)\n";
    for (const char* file : {"Scp\\Interface\\Atelier.scp", "Scp\\Interface\\AtelierInterface.scp", "Spr\\Objet.spr",
                             "spr\\I_atelier_onglets.SPR", "Spr\\I_Formule.spr", "Spr\\I_Interrogation.spr",
                             "Spr\\I_atelier_volet.SPR", "Spr\\I_atelier_clef.SPR", "Levels\\Camp.lvl",
                             "Scp\\Camp.scp"})
        list += std::string("AddFile(\"") + file + "\",255,0)\n";
    install.WriteData("INS/Install.ins", list);
    install.WriteData("Scp/Interface/Atelier.scp", "ATELIER = {}\nfunction ATELIER.Initialize() end\n");
    // INITS counts the calls of Initialize and ACTIONS collects each notice as "action:name;", so
    // a test can read from the script what reached it and in what order.
    install.WriteData("Scp/Interface/AtelierInterface.scp",
                      "ATELIERINTERFACE = {}\nINITS = 0\nACTIONS = ''\n"
                      "function ATELIERINTERFACE.Initialize() INITS = INITS + 1 end\n"
                      "function ATELIERINTERFACE.ActionNotify(n, a, v1, v2) ACTIONS = ACTIONS .. a .. ':' .. n .. ';' "
                      "end\n");
    install.WriteData("Spr/Objet.spr", Sprite(3));
    install.WriteData("spr/I_atelier_onglets.SPR", Sprite(10));
    install.WriteData("Spr/I_Formule.spr", Sprite(2));
    install.WriteData("Spr/I_Interrogation.spr", Sprite(1));
    install.WriteData("Spr/I_atelier_volet.SPR", Sprite(4));
    install.WriteData("Spr/I_atelier_clef.SPR", Sprite(2));
    install.WriteData("Scp/Camp.scp", "CAMP = {}\nHEARD = ''\nfunction CAMP.Initialize() end\n"
                                      "function CAMP.ActionNotify(n, a) HEARD = HEARD .. a .. ':' .. n .. ';' end\n");
    // The names Level1, Beach and Camp and the path of the level file must match those used in
    // EnterScene.
    CLevelFileWriter level("Level1");
    LevelFileScene& camp = level.AddDecor("Beach", "Beach").scenes.emplace_back();
    camp.name = "Camp";
    camp.scriptFile = "Scp\\Camp.scp";
    const std::vector<uint8_t> levelBytes = level.Build();
    install.WriteData("Levels/Camp.lvl", std::string(levelBytes.begin(), levelBytes.end()));
    CStringTableWriter strings;
    // This text carries a number placeholder. The ids below get "s" and their number, such as
    // "s1293", so a shown text tells which id was asked for.
    strings.Add(1313, "Disc %d");
    for (int32_t id : {70, 1293, 2955, 3780, 3999, 4000, 4001, 73, 74, 75, 76, 79, 81, 82, 83, 85, 86, 87, 91, 92, 93, 94, 95, 102, 105, 1294, 1295, 1299,
                       2963, 3781, 3790, 4002})
        strings.Add(uint32_t(id), "s" + std::to_string(id));
    for (const std::string& object : kObjects)
        strings.Add(uint32_t(DescriptionId(object)), "the " + object);
    const std::vector<uint8_t> table = strings.Build();
    install.WriteData("Txt/demo.bin", std::string(table.begin(), table.end()));

    CCore::SetInstance(nullptr);
    core = new CAtelierTestCore(install.ExecutablePath());
    // The new core is made current before Create runs, so that code reaching for the current core
    // during start-up finds this one.
    CCore::SetInstance(core);
    core->Create(CCoreInstall::Parameters());
    CInterface* main = core->GetMainInterface();
    main->SetItemLimit(256);
    // Each object gets two separate items of the same name: one added to the core and one to the
    // main interface. Only the second carries the description ids.
    for (const std::string& object : kObjects) {
        auto* global = new CSprItem;
        global->Create(object.c_str(), "Spr\\Objet.spr", 0, 0.0f, 0.0f, 1024.0f, 768.0f, 0, 0);
        global->SetName(object);
        core->AddItem(global);
        auto* item = new CSprItem;
        item->Create(object.c_str(), "Spr\\Objet.spr", 0, 0.0f, 0.0f, 800.0f, 600.0f, 0, 0);
        item->SetName(object);
        item->SetShortDescriptionId(DescriptionId(object));
        item->SetLongDescriptionId(-1);
        main->AddItem(item);
    }
    // The inventory is one shared object, so state from an earlier test is cleared before the
    // fixture's combination manager is attached.
    CWorkshopInventory& inventory = GetWorkshopInventory();
    inventory.ResetWorkshopState();
    inventory.SetCombiManager(&combi);
    SetWorkshopHud(&hud);
}

CAtelierFixture::~CAtelierFixture()
{
    // The workshop closes first, while the core, the HUD and the inventory's links it may use are
    // still in place. Only then are the global pointers to this fixture's members cleared.
    Close();
    SetWorkshopHud(nullptr);
    CWorkshopInventory& inventory = GetWorkshopInventory();
    inventory.SetHandDisplay({});
    inventory.ResetWorkshopState();
    inventory.SetCombiManager(nullptr);
    inventory.SetInterface(nullptr);
    GetMouse().SetPosition(0, 0);
    CCore::SetInstance(nullptr);
    ForgetWindowLeftovers();
    SetLoggingEnabled(false);
    Platform::SetTimeSource({});
}

// The steps run in this order and stop at the first that fails: load the level, set the state,
// then choose decor and scene. The last term makes sure a scene is really current.
bool CAtelierFixture::EnterScene()
{
    return core->RunLoadLevel("Levels\\Camp.lvl") && core->RunSetStateLevel("Level1", "Beach", "Camp", "") &&
           core->SetCurDecor("Beach") && core->SetCurScene("Camp") && core->GetCurScene();
}

// After a failure no workshop is held, so Page, Frame and Named, which go through it without a
// check, may be used only after true.
bool CAtelierFixture::Open()
{
    m_atelier = std::make_unique<CAtelier>();
    if (m_atelier->Create())
        return true;
    m_atelier.reset();
    return false;
}

void CAtelierFixture::Close()
{
    // The script is released before the object is destroyed. With nothing open this does nothing,
    // so the destructor may call Close again after a test has done so.
    if (m_atelier)
        m_atelier->ReleaseScript();
    m_atelier.reset();
}

// The clock is cut to 32 bits and then taken as signed: 2^32 + 5 ms arrives as 5, and 2^31 ms as a
// negative number. SetClock lets tests reach these edges.
void CAtelierFixture::Frame() { Page().Update(int32_t(uint32_t(g_clock))); }

void CAtelierFixture::Advance(uint32_t milliseconds) { g_clock += milliseconds; }

void CAtelierFixture::SetClock(uint64_t milliseconds) { g_clock = milliseconds; }

uint32_t CAtelierFixture::Now() const { return uint32_t(g_clock); }

// Null when the page has no root widget yet or when no widget has the name.
CWidget* CAtelierFixture::Named(const std::string& name) const
{
    return Page().GetRoot() ? Page().GetRoot()->FindWidget(name.c_str()) : nullptr;
}
