#pragma once
#include <cstdint>
#include <map>
#include <string>

class CByteReader;
class CItem;
class CLevelReader;
class CScene;
struct SceneItemRecord;

// How the item factory makes a scene item from its record in a level file:
// the loader reads the class's parameter block from the record's data (a
// reader over exactly the data size the record gives), the creater makes the
// item for a scene, the destroyer frees the block.
using ItemLoader = bool (*)(CByteReader& data, void** block);
using ItemCreater = CItem* (*)(void* block, CScene* scene);
using ItemDestroyer = void (*)(void* block, CScene* scene);

struct ItemLoaderEntry {
    ItemLoader loader = nullptr;
    ItemCreater creater = nullptr;
    ItemDestroyer destroyer = nullptr;
    int32_t blockSize = 0;
};

// The base of every item: scene items made from level records, interface and
// game items made directly. A scene owns its items; the core owns its global
// items; either deletes them through the virtual destructor.
class CItem {
public:
    // Kinds of the scene items.
    static constexpr int32_t kSpw = 11;
    static constexpr int32_t kView = 16;
    static constexpr int32_t kWarp = 17;
    static constexpr int32_t kZone = 18;
    static constexpr int32_t kFixedView = 19;
    static constexpr int32_t k3D = 20;

    // The item factory: one entry per class name (case counts). A second
    // registration of a name keeps the first, logs and answers false.
    static bool AddLoader(const char* className, ItemLoader loader, ItemCreater creater, ItemDestroyer destroyer,
                          int32_t blockSize);
    static const ItemLoaderEntry* FindLoader(const std::string& className);
    static const std::map<std::string, ItemLoaderEntry>& GetLoaders();
    // Reads one item record of a level file into record. False when the
    // class is unknown (its data is skipped), when no class is registered,
    // when the loader fails or when the reader refuses the record.
    static bool Create(CLevelReader& in, SceneItemRecord& record);
    // Frees a record's parameter block through its class's destroyer.
    static void Destroyer(const std::string& className, void* block, CScene* scene);

    CItem() = default;
    explicit CItem(std::string name, int32_t kind = 0) : m_name(std::move(name)), m_kind(kind) {}
    virtual ~CItem();
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    virtual void Release() {}
    virtual void OnPaint() {}
    virtual void OnPostPaint() {}
    virtual void Update(int32_t milliseconds) { (void)milliseconds; }
    virtual void OnPrePaint() {}
    // Frees the item's device-dependent graphics before a display reset.
    virtual void Invalidate() {}
    // Rebuilds what Invalidate freed.
    virtual void Refresh() {}
    virtual void Enable(bool enabled) { m_enabled = enabled; }
    // Sizes in fractions of the screen.
    virtual float GetWidth() const { return 0.0f; }
    virtual float GetHeight() const { return 0.0f; }
    virtual float GetMaxWidth() const { return GetWidth(); }
    virtual float GetMaxHeight() const { return GetHeight(); }

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int32_t GetKind() const { return m_kind; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsEnabled() const { return m_enabled; }
    // The script that receives the item's notifications; -1 none.
    int32_t GetScriptId() const { return m_scriptId; }
    void SetScriptId(int32_t id) { m_scriptId = id; }

private:
    std::string m_name;
    int32_t m_kind = 0;
    bool m_visible = true;
    bool m_enabled = true;
    int32_t m_scriptId = -1;
};
