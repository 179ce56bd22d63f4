/*
 * Supplies a scene-item class whose instances log the calls made on them. RegisterTestItemClass
 * hands the item factory three callbacks: LoadBlock parses a parameter block, CreateItem turns it
 * into an item of the wanted kind, and DestroyBlock frees it. TestItemData writes the byte layout
 * that LoadBlock reads, so the two must change together. The event list and the live count belong
 * to the whole process and carry over from one test to the next.
 */
#include "tests/support/TestSceneItems.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "framework/ByteReader.h"
#include "items/FixedViewItem.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/LevelFileWriter.h"
#include "ui/ViewItem.h"
#include "views3d/3DItem.h"

namespace {

int32_t s_liveItems = 0;

// Wraps an item type so that its calls are logged. Update still runs the base, but the paint calls
// and Refresh stop here and never reach it.
template <class Base>
class CRecorded : public Base {
public:
    template <class... Arguments>
    explicit CRecorded(Arguments&&... arguments) : Base(std::forward<Arguments>(arguments)...)
    {
        // Runs after Base is constructed, so a base constructor that throws leaves the count
        // unchanged.
        ++s_liveItems;
    }
    ~CRecorded() override { --s_liveItems; }

    void Update(int32_t milliseconds) override
    {
        Record("Update " + std::to_string(milliseconds));
        Base::Update(milliseconds);
    }
    void OnPaint() override { Record("OnPaint"); }
    void OnPrePaint() override { Record("OnPrePaint"); }
    void OnPostPaint() override { Record("OnPostPaint"); }
    void Refresh() override { Record("Refresh"); }

private:
    // this-> is needed because GetName comes from a base that depends on the template parameter.
    void Record(const std::string& what) { TestItemEvents().push_back(this->GetName() + ":" + what); }
};

bool ReadString(CByteReader& in, std::string& text)
{
    const int32_t length = in.ReadI32();
    // A negative length reads no bytes; cast directly, it would become a huge size_t.
    const auto bytes = in.ReadBytes(length > 0 ? size_t(length) : 0);
    text.assign(bytes.begin(), bytes.end());
    return in.Ok();
}

bool LoadBlock(CByteReader& data, std::unique_ptr<ItemBlock>& block)
{
    auto* loaded = new TestItemBlock;
    // block owns the object before parsing starts; the typed pointer is kept only to reach the
    // derived fields.
    block.reset(loaded);
    loaded->kind = data.ReadI32();
    ReadString(data, loaded->file);
    const uint32_t count = data.ReadU32();
    // The Ok test ends the loop at the first failed read, so a damaged count cannot add names up
    // to its full value.
    for (uint32_t index = 0; index < count && data.Ok(); ++index)
        ReadString(data, loaded->sounds.emplace_back());
    // A braced list is evaluated left to right, so the floats are read in stored order; arguments
    // in parentheses would not promise that.
    loaded->rotation = {data.ReadF32(), data.ReadF32(), data.ReadF32(), data.ReadF32()};
    loaded->position = {data.ReadF32(), data.ReadF32(), data.ReadF32()};
    return true;
}

void DestroyBlock(std::unique_ptr<ItemBlock>& block, CItemScene*) { block.reset(); }

// What an item's sound set does when the item is made: the scene learns the
// sounds and the decor's sound manager gets the missing ones.
void CreateSounds(const TestItemBlock& block)
{
    CScene* scene = GetCore()->GetCurScene();
    CSoundManagerEx* sounds = scene && scene->GetDecor() ? scene->GetDecor()->GetSoundManager() : nullptr;
    for (const std::string& name : block.sounds) {
        if (scene)
            scene->AddSoundName(name);
        if (sounds && !sounds->HasSound(name))
            sounds->CreateSound(name, name, 3, false, true);
    }
}

// Every sprite-world test item loops "Burn" over ten frames.
CItem* MakeSpwItem(const std::string& name, const std::string& file)
{
    static SpwItemBlock animations = [] {
        SpwItemBlock block;
        SpwAnim& burn = block.animations["Burn"];
        burn.hasLoop = true;
        burn.loopLast = 9;
        burn.loopCount = SpwAnim::kEndless;
        return block;
    }();
    auto* item = new CRecorded<CSpwItem>(name, file);
    item->SetAnimations(animations, 10);
    return item;
}

CItem* MakeItem(const TestItemBlock& block, const std::string& name, CScene* scene)
{
    switch (block.kind) {
    case CItem::kSpw:
        return MakeSpwItem(name, block.file);
    case CItem::kView:
        return new CRecorded<CViewItem>(name, ViewTarget{block.rotation, block.position, 0});
    case CItem::kWarp:
        return new CRecorded<CWarpItem>(name);
    case CItem::kFixedView:
        return new CRecorded<CFixedViewItem>(name);
    case CItem::k3D:
        // An item of this name held by the decor is taken out and returned instead of a new one,
        // so the result need not be a CRecorded.
        if (CItem* carried = scene->GetDecor() ? scene->GetDecor()->RemoveItemByName(name) : nullptr)
            return carried;
        return new CRecorded<C3DItem>(name);
    default:
        return new CRecorded<CItem>(name, block.kind);
    }
}

// The block does not carry the item's name, so it is found by comparing the block's address with
// those in the scene's records; a block without a record names the item after its file. Both casts
// rely on the block coming from LoadBlock and the scene being a CScene.
CItem* CreateItem(ItemBlock* block, CItemScene* itemScene)
{
    auto* scene = static_cast<CScene*>(itemScene);
    const auto& loaded = *static_cast<TestItemBlock*>(block);
    const SceneItemRecord* record = nullptr;
    for (const auto& candidate : scene->GetRecords())
        if (candidate->block.get() == block)
            record = candidate.get();
    CItem* item = MakeItem(loaded, record ? record->itemName : loaded.file, scene);
    item->SetScriptId(scene->GetScriptId());
    CreateSounds(loaded);
    return item;
}

}  // namespace

void RegisterTestItemClass()
{
    // The lookup keeps a repeated call from adding the loader twice.
    if (!CItem::FindLoader(kTestItemClass))
        CItem::AddLoader(kTestItemClass, &LoadBlock, &CreateItem, &DestroyBlock, int32_t(sizeof(TestItemBlock)));
}

std::vector<uint8_t> TestItemData(const TestItemBlock& block)
{
    std::vector<uint8_t> out;
    CLevelFileWriter::AppendI32(out, block.kind);
    CLevelFileWriter::AppendString(out, block.file);
    CLevelFileWriter::AppendU32(out, uint32_t(block.sounds.size()));
    for (const std::string& sound : block.sounds)
        CLevelFileWriter::AppendString(out, sound);
    for (float value : {block.rotation.x, block.rotation.y, block.rotation.z, block.rotation.w, block.position.x,
                        block.position.y, block.position.z})
        CLevelFileWriter::AppendF32(out, value);
    return out;
}

std::vector<uint8_t> TestItemData(int32_t kind, const std::string& file, std::vector<std::string> sounds)
{
    TestItemBlock block;
    block.kind = kind;
    block.file = file;
    block.sounds = std::move(sounds);
    return TestItemData(block);
}

CSpwItem* MakeTestSpwItem(const std::string& name, const std::string& file)
{
    return new CRecorded<CSpwItem>(name, file);
}

std::vector<std::string>& TestItemEvents()
{
    static std::vector<std::string> events;
    return events;
}

int32_t LiveTestItems() { return s_liveItems; }
