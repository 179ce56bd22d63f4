/*
 * Keeps the table of scene-item classes by name, and gives every item its life cycle, geometry,
 * clock and script events. Create reads a level record, looks its class up in the table that
 * AddLoader filled and lets that entry's loader build the parameter block; the creater it stores
 * in the record makes the item later. Classes must therefore be registered before a level is read.
 * An item enters the live registry in its constructor, and its destructor makes scripts, registry
 * and holders forget it.
 */
#include "items/Item.h"

#include "core/Core.h"
#include "core/level/LevelReader.h"
#include "core/level/SceneItemRecord.h"
#include "framework/ByteReader.h"
#include "framework/Log.h"
#include "items/ItemHolder.h"
#include "items/ItemRegistry.h"
#include "script/ScriptObjects.h"

#include <array>

namespace {

// A function-local static is built on first use, so classes may register from static initialisers
// of other source files, whatever order those run in.
std::map<std::string, ItemLoaderEntry>& Loaders()
{
    static std::map<std::string, ItemLoaderEntry> loaders;
    return loaders;
}

// Indexed by item kind, so the order must follow the kind constants: "Sprite" is entry 10 for
// kSprite. The size comes from kLastKind, so a new kind at the end needs both changed.
constexpr std::array<const char*, CItem::kLastKind + 1> kKindNames = {
    "Button", "Button2", "Flare", "JPEG", "Keyboard Receiver", "Link Text", "List Box", "Save",
    "Scroll", "Slider", "Sprite", "Spw", "Text", "TGA", "Vertical Slider", "Video",
    "View", "Warp", "Zone", "FixedView", "3D", "Horizontal Slider",
};

}  // namespace

// ---- The item factory ---------------------------------------------------------

bool CItem::AddLoader(const char* className, ItemLoader loader, ItemCreater creater, ItemDestroyer destroyer,
                      int32_t blockSize)
{
    const auto [position, added] = Loaders().try_emplace(className, ItemLoaderEntry{loader, creater, destroyer, blockSize});
    if (!added)
        LogMessage("Erreur( CItem \\ AddLoader ) : Erreur loader item %s existant !", className);
    return added;
}

// The pointer stays valid while further classes are registered, since a std::map does not move its
// entries.
const ItemLoaderEntry* CItem::FindLoader(const std::string& className)
{
    const auto found = Loaders().find(className);
    return found == Loaders().end() ? nullptr : &found->second;
}

const std::map<std::string, ItemLoaderEntry>& CItem::GetLoaders() { return Loaders(); }

// The class data is handed to the loader as a reader of its own, so a loader
// can neither read into the next record nor leave the level reader inside
// this one.
bool CItem::Create(CLevelReader& in, SceneItemRecord& record)
{
    // Only logged here: the record is still read below, and the refusal comes once the reader is
    // past it.
    if (Loaders().empty())
        LogMessage("Erreur( CItem \\ Create ) : Aucun loader de disponible !");
    if (!in.ReadString(record.itemName) || !in.ReadString(record.className))
        return false;
    record.dataSize = in.ReadI32();
    CByteReader data(in.ReadBlock(record.dataSize));
    if (in.IsRefused() || in.HasEnded() || Loaders().empty())
        return false;
    const ItemLoaderEntry* entry = FindLoader(record.className);
    if (!entry) {
        LogMessage("Erreur( CItem \\ Create ) : Erreur loader item %s introuvable !", record.className.c_str());
        return false;
    }
    if (!entry->loader) {
        LogMessage("Erreur( CItem \\ Create ) : Erreur pointeur loader item %s invalide !", record.className.c_str());
        return false;
    }
    record.creater = entry->creater;
    if (!entry->loader(data, record.block))
        return false;
    // A loader can answer true although it ran past its data. What it filled in is then
    // unreliable, so block and creater are both dropped and the record counts as refused.
    if (data.Ok())
        return true;
    LogMessage("Erreur( CItem \\ Create ) : Erreur donnees item %s invalides !", record.className.c_str());
    record.block.reset();
    record.creater = nullptr;
    return false;
}

void CItem::Destroyer(const std::string& className, std::unique_ptr<ItemBlock>& block, CItemScene* scene)
{
    const ItemLoaderEntry* entry = FindLoader(className);
    if (!entry) {
        LogMessage("Erreur( CItem \\ Destroyer ) : Erreur loader item %s introuvable !", className.c_str());
        return;
    }
    if (!entry->destroyer) {
        LogMessage("Erreur( CItem \\ Destroyer ) : Erreur pointeur destroyer item %s invalide !", className.c_str());
        return;
    }
    entry->destroyer(block, scene);
}

std::string CItem::ReadString(CByteReader& in)
{
    const int32_t length = in.ReadI32();
    // Negative lengths stop here too, so the conversion to size_t below cannot turn -1 into a huge
    // count.
    if (length < 1)
        return {};
    if (length > kStringLimit) {
        in.Fail();
        return {};
    }
    return TextUpToNul(in.ReadBytes(size_t(length)));
}

const char* CItem::GetKindName(int32_t kind)
{
    // Tested before the conversion to an unsigned index; 21 is the last kind in the table.
    if (kind < 0 || kind > kLastKind)
        return "Unknown kind";
    return kKindNames[size_t(kind)];
}

// ---- The item -------------------------------------------------------------------

CItem::CItem(int32_t kind) : m_kind(kind) { CItemRegistry::Add(this); }

// Name and kind are set before the body runs, so the registry copies both; an item built from a
// kind alone is entered with an empty name.
CItem::CItem(std::string name, int32_t kind) : m_name(std::move(name)), m_kind(kind) { CItemRegistry::Add(this); }

// Scripts may still hold the item: their values read as absent from now on.
// Whatever else holds it lets go.
CItem::~CItem()
{
    ForgetScriptObject(this);
    CItemRegistry::Remove(this);
    CItemHolder::LetGoEverywhere(this);
}

// Needs a live core, whose frame surface it takes. The edges are computed once position and size
// are both in.
bool CItem::Init(const std::string& name, float x, float y, float width, float height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_name = name;
    ComputeRect();
    m_target = GetCore()->GetFrameSurface();
    return true;
}

void CItem::Release()
{
    // Back at -1, the next Update counts as a first one and gives no elapsed time for the gap.
    m_lastUpdateTime = -1;
    m_elapsedTime = 0;
    m_x = m_y = m_width = m_height = 0.0f;
}

// The first update after construction or Release only stores the time and leaves 0 elapsed. Later
// ones subtract unsigned: from 2147483640 to -2147483640, across the wrap, gives 16.
void CItem::Update(int32_t time)
{
    // The clock is a wrapping millisecond count.
    m_elapsedTime = m_lastUpdateTime == -1 ? 0 : int32_t(uint32_t(time) - uint32_t(m_lastUpdateTime));
    m_lastUpdateTime = time;
}

bool CItem::IsInside(float x, float y) const
{
    // Tests the edges last stored by ComputeRect, not position and size. With x 10 and width 20,
    // both 10 and 30 are inside.
    return m_visible && m_enabled && m_left <= x && x <= m_right && m_top <= y && y <= m_bottom;
}

void CItem::SetPosition(float x, float y)
{
    m_x = x;
    m_y = y;
    ComputeRect();
}

void CItem::SetSize(float width, float height)
{
    m_width = width;
    m_height = height;
    ComputeRect();
}

void CItem::ComputeRect()
{
    m_left = m_x;
    m_right = m_x + m_width;
    m_top = m_y;
    m_bottom = m_y + m_height;
}

void CItem::SetNotify(bool notify, void* value)
{
    m_notify = notify;
    m_notifyValue = value;
}

void CItem::Notify(const char* event, int32_t argument1, int32_t argument2) const
{
    if (!m_notify)
        return;
    GetCore()->GetScriptManager().PostActionNotify(m_scriptId, m_name.c_str(), event, argument1, argument2);
}
