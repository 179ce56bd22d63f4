#pragma once
#include "items/ItemBlock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Ondrel {
class CSurface;
}
class CByteReader;
class CItem;
class CItemScene;
class CLevelReader;
struct SceneItemRecord;

// How the item factory makes a scene item from its record in a level file:
// the loader reads the class's parameter block from the record's class data,
// the creater makes the item for a scene, the destroyer frees the block.
using ItemLoader = bool (*)(CByteReader& data, std::unique_ptr<ItemBlock>& block);
using ItemCreater = CItem* (*)(ItemBlock* block, CItemScene* scene);
using ItemDestroyer = void (*)(std::unique_ptr<ItemBlock>& block, CItemScene* scene);

struct ItemLoaderEntry {
    ItemLoader loader = nullptr;
    ItemCreater creater = nullptr;
    ItemDestroyer destroyer = nullptr;
    int32_t blockSize = 0;
};

// The base of every item: scene items made from level records, interface and
// game items made directly. Positions and sizes are in the unit of the
// item's container: pixels in scenes, fractions of the screen in interfaces.
// A scene owns its items, the core its global items; either deletes them
// through the virtual destructor.
class CItem {
public:
    // Item kinds; GetKindName gives their names.
    static constexpr int32_t kButton = 0;
    static constexpr int32_t kButton2 = 1;
    static constexpr int32_t kJpeg = 3;
    static constexpr int32_t kSlider = 9;
    static constexpr int32_t kSprite = 10;
    static constexpr int32_t kSpw = 11;
    static constexpr int32_t kText = 12;
    static constexpr int32_t kTga = 13;
    static constexpr int32_t kVerticalSlider = 14;
    static constexpr int32_t kVideo = 15;
    static constexpr int32_t kView = 16;
    static constexpr int32_t kWarp = 17;
    static constexpr int32_t kZone = 18;
    static constexpr int32_t kFixedView = 19;
    static constexpr int32_t k3D = 20;
    // The largest kind with a name.
    static constexpr int32_t kLastKind = 21;

    // ---- The item factory ---------------------------------------------------
    // One entry per class name (case counts). A second registration of a
    // name keeps the first, logs and answers false.
    static bool AddLoader(const char* className, ItemLoader loader, ItemCreater creater, ItemDestroyer destroyer,
                          int32_t blockSize);
    static const ItemLoaderEntry* FindLoader(const std::string& className);
    static const std::map<std::string, ItemLoaderEntry>& GetLoaders();
    // Reads one item record of a level file. The reader is left after the
    // whole record whatever its class, so a record that is refused (unknown
    // class, bad class data) is skipped and false answered; a record the
    // file is too short for, or a length it refuses, leaves the reader ended
    // or refused.
    static bool Create(CLevelReader& in, SceneItemRecord& record);
    // Frees a record's parameter block with its class's destroyer.
    static void Destroyer(const std::string& className, std::unique_ptr<ItemBlock>& block, CItemScene* scene);

    static const char* GetKindName(int32_t kind);
    // The longest string of an item record; longer ones are refused.
    static constexpr int32_t kStringLimit = 65535;
    // A string of a record's class data: an int32 length, then the bytes; a
    // length below 1 reads as the empty text. A length over the limit or
    // past the data fails the reader.
    static std::string ReadString(CByteReader& in);

    explicit CItem(int32_t kind = kButton);
    // Items made directly may be named at construction.
    explicit CItem(std::string name, int32_t kind = kButton);
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    // ---- Virtual operations, in the order every item class keeps ------------
    virtual ~CItem();
    // Names and places the item; its target surface becomes the core's frame
    // surface.
    virtual bool Init(const std::string& name, float x, float y, float width, float height);
    // Forgets the item's clock and geometry; classes free their graphics.
    virtual void Release();
    virtual void OnPaint() {}
    // Called on a scene's background item after every item was painted.
    virtual void OnPostPaint() {}
    // time: the engine clock in milliseconds.
    virtual void Update(int32_t time);
    // Edges included; never for a hidden or disabled item.
    virtual bool IsInside(float x, float y) const;
    // Called on each scene item just before painting.
    virtual void OnPrePaint() {}
    virtual void SetPosition(float x, float y);
    virtual void SetSize(float width, float height);
    virtual float GetX() const { return m_x; }
    virtual float GetY() const { return m_y; }
    virtual float GetWidth() const { return m_width; }
    virtual float GetHeight() const { return m_height; }
    // Sprite items answer their widest and tallest frame.
    virtual float GetMaxWidth() const { return GetWidth(); }
    virtual float GetMaxHeight() const { return GetHeight(); }
    // Frees the item's device-dependent graphics before a display change.
    virtual void Invalidate() {}
    // Rebuilds what Invalidate freed.
    virtual void Refresh() {}
    virtual void SetVisible(bool visible) { m_visible = visible; }
    virtual void Enable(bool enabled) { m_enabled = enabled; }

    // ---- Script notifications -----------------------------------------------
    // The script that receives the item's events; -1 none.
    int32_t GetScriptId() const { return m_scriptId; }
    void SetScriptId(int32_t id) { m_scriptId = id; }
    // value: scene items keep their owning scene here.
    void SetNotify(bool notify, void* value);
    bool IsNotifying() const { return m_notify; }
    void* GetNotifyValue() const { return m_notifyValue; }
    // Queues the event for the item's script, delivered after the frame's
    // updates; nothing while the notify flag is clear.
    void Notify(const char* event, int32_t argument1, int32_t argument2) const;

    // ---- Plain fields -------------------------------------------------------
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int32_t GetKind() const { return m_kind; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    float GetLeft() const { return m_left; }
    float GetRight() const { return m_right; }
    float GetTop() const { return m_top; }
    float GetBottom() const { return m_bottom; }
    Ondrel::CSurface* GetTarget() const { return m_target; }
    void SetTarget(Ondrel::CSurface* target) { m_target = target; }
    // Milliseconds between the last two updates; 0 after the first one.
    int32_t GetElapsedTime() const { return m_elapsedTime; }
    int32_t GetLastUpdateTime() const { return m_lastUpdateTime; }
    // String-table ids of the item's descriptions; -1 until a script sets them.
    int32_t GetShortDescriptionId() const { return m_shortDescriptionId; }
    int32_t GetLongDescriptionId() const { return m_longDescriptionId; }
    int32_t GetThirdDescriptionId() const { return m_thirdDescriptionId; }
    void SetShortDescriptionId(int32_t id) { m_shortDescriptionId = id; }
    void SetLongDescriptionId(int32_t id) { m_longDescriptionId = id; }
    void SetThirdDescriptionId(int32_t id) { m_thirdDescriptionId = id; }

protected:
    void ComputeRect();

    Ondrel::CSurface* m_target = nullptr;
    int32_t m_lastUpdateTime = -1;
    int32_t m_elapsedTime = 0;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    std::string m_name;
    float m_left = 0.0f;
    float m_right = 0.0f;
    float m_top = 0.0f;
    float m_bottom = 0.0f;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_notify = false;
    int32_t m_scriptId = -1;
    void* m_notifyValue = nullptr;
    int32_t m_shortDescriptionId = -1;
    int32_t m_longDescriptionId = -1;
    int32_t m_thirdDescriptionId = -1;
    int32_t m_kind = kButton;
};
