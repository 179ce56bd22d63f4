/*
 * Loads fixed-view records, creates their items and draws the picture behind the scene. The loader
 * reads a record into a block, from which the factory makes a screen-sized 3D view and hands it to
 * the scene as its background. The base class here holds the picture, paints it or a plain colour,
 * and asks for the neutral cursor.
 */
#include "items/FixedViewItem.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "framework/ByteReader.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "items/ItemScene.h"
#include "views3d/FixedView3DItem.h"

#include <memory>

namespace {

constexpr int32_t kNeutralCursor = 8;
// What a hidden view clears the screen to.
constexpr uint32_t kHiddenColour = 0xff808080;

// The class data of a fixed-view record.
struct FixedViewBlock : ItemBlock {
    std::string name;
    std::string pictureFile;
    std::string sceneName;
};

bool LoadFixedView(CByteReader& data, std::unique_ptr<ItemBlock>& block)
{
    auto loaded = std::make_unique<FixedViewBlock>();
    // The three strings are read in the order the record stores them, so these lines cannot be
    // swapped.
    loaded->name = CItem::ReadString(data);
    loaded->pictureFile = CItem::ReadString(data);
    loaded->sceneName = CItem::ReadString(data);
    block = std::move(loaded);
    return true;
}

CItem* CreateFixedView(ItemBlock* block, CItemScene* scene)
{
    if (!block || !scene)
        return nullptr;
    // The cast is unchecked: it relies on the block coming from LoadFixedView, which is registered
    // together with this function.
    const auto& data = static_cast<const FixedViewBlock&>(*block);
    const CCore* core = GetCore();
    auto item = std::make_unique<CFixedView3DItem>();
    if (!item->Create(data.name, data.pictureFile, data.sceneName, 0.0f, 0.0f, core->GetScreenWidth(),
                      core->GetScreenHeight())) {
        LogMessage("Erreur( CFixedViewItem \\ Creater ) : Erreur création objet  !");
        return nullptr;
    }
    item->SetScriptId(scene->GetScriptId());
    item->SetNotify(true, scene);
    // The scene gets a plain pointer, while ownership leaves with the returned one; on the failure
    // path above, the unique_ptr deletes the item.
    scene->SetBackgroundItem(item.get());
    return item.release();
}

void DestroyFixedView(std::unique_ptr<ItemBlock>& block, CItemScene*) { block.reset(); }

}  // namespace

bool CFixedViewItem::RegisterLoader() { return AddLoader("CFixedViewItem", LoadFixedView, CreateFixedView, DestroyFixedView, 48); }

std::string CFixedViewItem::BackgroundPathOf(const std::string& pictureFile)
{
    std::string path = pictureFile;
    // "C:\decor\salle.jpg" becomes "\decor\salle": the separator after the drive stays.
    if (path.size() >= 2 && path[1] == ':')
        path.erase(0, 2);
    const size_t dot = path.rfind('.');
    const size_t separator = path.find_last_of("\\/");
    // A dot counts as an extension only after the last separator, so "a.b\salle" is left whole.
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        path.erase(dot);
    return path;
}

bool CFixedViewItem::Create(const std::string& name, const std::string& pictureFile, float x, float y, float width,
                            float height)
{
    if (!Init(name, x, y, width, height)) {
        LogMessage("Erreur( CFixedViewItem \\ Create ) : Erreur creation class de base !");
        return false;
    }
    // Reading the picture takes a while: the decor's ambience is fed first.
    if (CDecor* decor = GetCore()->GetCurDecor())
        decor->UpdateSound();
    // The result is not looked at; only a failed Init makes Create fail.
    m_background.Create("Background", pictureFile.c_str(), GetCore()->GetFrameSurface(), 0, 0);
    m_backgroundPath = BackgroundPathOf(pictureFile);
    return true;
}

void CFixedViewItem::Update(int32_t time)
{
    CItem::Update(time);
    // Without a script id the cursor is set directly on the core; otherwise the request goes out
    // as a notification.
    if (GetScriptId() == -1)
        GetCore()->SetCurCursor(kNeutralCursor);
    else
        Notify("SetCursor", 0, kNeutralCursor);
}

void CFixedViewItem::OnPaint()
{
    if (IsVisible()) {
        m_background.OnPaint();
        return;
    }
    CDisplay::Clear(1, &kHiddenColour, 1.0f, 0);
}

void CFixedViewItem::Refresh()
{
    // The frame surface is asked from the core at each refresh and set before the base class
    // refreshes.
    SetTarget(GetCore()->GetFrameSurface());
    CItem::Refresh();
    m_background.Refresh();
}
