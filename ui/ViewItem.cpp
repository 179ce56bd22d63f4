/*
 * Turns a view record into a named camera placement. LoadView reads the record into a ViewBlock,
 * CreateView copies the block into a new item, and DestroyView frees the block; RegisterLoader
 * hands the three over together under one class name.
 */
#include "ui/ViewItem.h"

#include "framework/ByteReader.h"
#include "framework/Log.h"
#include "items/ItemBlock.h"

#include <memory>

namespace {

// The parameter block of a view record: name, rotation, position, field of
// view; before reading, a rotation of 0, 0, 0, 1 and zeros.
struct ViewBlock : ItemBlock {
    std::string name;
    ViewTarget target{CQuaternion(0.0f, 0.0f, 0.0f, 1.0f), C3DVector(0.0f, 0.0f, 0.0f), 0, 0.0f};
};

bool LoadView(CByteReader& data, std::unique_ptr<ItemBlock>& block)
{
    auto loaded = std::make_unique<ViewBlock>();
    const int32_t length = data.ReadI32();
    // The length is checked before any byte of the name is read. Zero or a negative length passes
    // and leaves the name empty.
    if (length > CViewItem::kNameLimit || (length > 0 && !data.CanHold(uint64_t(length), 1))) {
        LogMessage("Erreur( CViewItem \\ Loader ) : Erreur longueur du nom de vue invalide (%d) !", length);
        data.Fail();
        return false;
    }
    if (length > 0) {
        const auto bytes = data.ReadBytes(size_t(length));
        loaded->name.assign(bytes.begin(), bytes.end());
    }
    // Each value has its own declarator because these are evaluated left to right; reads written
    // as constructor arguments could run in any order and mix up the components.
    const float x = data.ReadF32(), y = data.ReadF32(), z = data.ReadF32(), w = data.ReadF32();
    loaded->target.rotation = CQuaternion(x, y, z, w);
    const float px = data.ReadF32(), py = data.ReadF32(), pz = data.ReadF32();
    loaded->target.position = C3DVector(px, py, pz);
    loaded->target.fieldOfView = data.ReadF32();
    block = std::move(loaded);
    return true;
}

CItem* CreateView(ItemBlock* block, CItemScene*)
{
    if (!block)
        return nullptr;
    // The cast is unchecked, so the block must be one that LoadView made.
    const auto& data = static_cast<const ViewBlock&>(*block);
    auto item = std::make_unique<CViewItem>();
    if (!item->Create(data.name, data.target))
        return nullptr;
    // Ownership passes to the caller; on the failure path above, the unique_ptr deletes the item.
    return item.release();
}

void DestroyView(std::unique_ptr<ItemBlock>& block, CItemScene*) { block.reset(); }

}  // namespace

bool CViewItem::RegisterLoader() { return AddLoader("CViewItem", LoadView, CreateView, DestroyView, 48); }

bool CViewItem::Create(const std::string& name, const ViewTarget& target)
{
    if (!Init(name, 0.0f, 0.0f, 0.0f, 0.0f))
        return false;
    m_target = target;
    return true;
}
