#pragma once
#include "framework/MipSurface.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CByteReader;

// The saved games of a player profile: numbered slot files "Save.%03d" in
// the profile folder, each a header ("SAV", version, record count, name,
// date), a thumbnail of the screen and typed records of the script
// variables registered for saving. The game derives its save manager from
// this one and hands it to the core, which owns it.
//
// A save is built in memory and written to a temporary file renamed over
// the slot, so a failed save keeps the old one and leaves no partial file.
// Reading checks every length against the file: texts over 255 bytes, short
// files and bad magic fail the read.
class CSaveManager {
public:
    enum VariableType : int32_t { kNumber = 1, kString = 2, kBoolean = 3, kItemList = 4, kTable = 5 };
    static constexpr uint8_t kVersion = 1;
    static constexpr size_t kMaxText = 255;
    // The untitled save "Save.tmp" beside the data; below it, the temporary
    // save "Save%03d.tmp" of the negated number in the profile folder.
    static constexpr int32_t kUntitledSlot = -1;

    CSaveManager() = default;
    virtual ~CSaveManager() = default;
    CSaveManager(const CSaveManager&) = delete;
    CSaveManager& operator=(const CSaveManager&) = delete;

    // name null: the untitled save, named "temporaire", without thumbnail.
    // userValue: kept by the game's saves.
    virtual bool Save(int32_t slot, const char* name, int32_t userValue);
    // Records read before a failing one stay applied.
    virtual bool Load(int32_t slot, int32_t userValue);
    // A whole slot file held in memory, read as Load reads it.
    bool LoadFrom(std::span<const uint8_t> bytes, bool withThumbnail);
    // The header and thumbnail of a listed slot into the display thumbnail.
    virtual bool ReadHeader(int32_t slot);
    virtual bool IsSlotEmpty(int32_t slot);
    virtual bool GetUserdata(int32_t index, int32_t& userData);
    virtual void DrawThumbnail(int32_t x, int32_t y, Ondrel::CSurface* target, int32_t unused);
    // Lists the slots of the profile's folder.
    virtual void Enumerate(const char* profile);
    // The local date and time, without seconds.
    virtual std::string DateString();
    // A record per registered variable (one per item for the item list):
    // the number of records, -1 on the first failure.
    virtual int32_t WriteVariables(std::FILE* file);
    // One record: its tag, or -1 on failure. A tag the base does not know
    // is answered with nothing more read.
    virtual int32_t ReadVariable(CByteReader& in);

    // Stores the slot count and the thumbnail size and (re)creates the
    // thumbnail surfaces; false for a size that holds no pixel or cannot be had.
    bool CreateSurfaces(int32_t slotCount, int32_t width, int32_t height);
    // The thumbnail size from the core's screen size: floor(size * scale + 0.5).
    bool Init(int32_t slotCount, float scale);
    // The core's frame, scaled down, becomes the next save's thumbnail;
    // false while there is no frame.
    bool GrabThumbnail();
    void ReleaseDeviceSurfaces();
    void RestoreDeviceSurfaces();
    // False when the name is already registered.
    bool AddVariable(const std::string& name, int32_t type);
    void ClearVariables() { m_variables.clear(); }
    // The listed slot's name; "" outside the list.
    std::string GetSaveText(int32_t index) const;
    bool WriteThumbnail(std::FILE* file);
    // A thumbnail of another size than the configured one is skipped: the
    // save still loads, without picture.
    bool ReadThumbnail(CByteReader& in);

    // "%02d/%02d/%02d %02d:%02d[:%02d]", day first for the French keyboard
    // layouts (language ids 1036, 2060, 4108, 5132, 6156), else month first.
    static std::string FormatDate(const std::tm& time, uint16_t languageId, bool withSeconds);

    int32_t GetSlotCount() const { return m_slotCount; }
    int32_t GetScaleDivisor() const { return m_scaleDivisor; }
    int32_t GetThumbnailWidth() const { return m_thumbnailWidth; }
    int32_t GetThumbnailHeight() const { return m_thumbnailHeight; }
    const std::map<std::string, int32_t>& GetVariables() const { return m_variables; }
    const std::string& GetProfile() const { return m_profile; }
    bool IsThumbnailLoaded() const { return m_thumbnailLoaded; }
    bool DoesSlot0Exist() const { return m_slot0Exists; }
    const std::vector<std::string>& GetSlotNames() const { return m_slotNames; }
    const std::vector<std::string>& GetSlotPaths() const { return m_slotPaths; }
    CMipSurface& GetDisplayThumbnail() { return m_displayThumbnail; }
    // The folder of the current profile; none when its name leaves the
    // users' folder.
    std::optional<std::string> ProfileFolder() const;
    // The players' folder "Users", beside the data root (or in the user's
    // data folder when that one is read-only).
    static std::string UsersFolder();

protected:
    // The stages of Save and Load a game's save manager replaces.
    // The file a save goes to; none refuses the save.
    virtual std::optional<std::string> SaveFilePath(int32_t slot, int32_t userValue);
    // The file a load reads; none fails the load.
    virtual std::optional<std::string> LoadFilePath(int32_t slot, int32_t userValue);
    // What follows the date: here the thumbnail of a slot of 0 or more.
    virtual bool WriteFrame(std::FILE* file, int32_t slot, int32_t userValue);
    virtual bool ReadFrame(CByteReader& in, bool withThumbnail);
    // The records: their number, -1 on failure.
    virtual int32_t WriteChunks(std::FILE* file);
    // One record: its tag, 0 or less on failure.
    virtual int32_t ReadChunk(CByteReader& in);
    // The local time saves are dated with.
    virtual std::tm LocalTime() const;

    // A listing the game's manager makes itself (index = slot number).
    void SetListing(const std::string& profile, std::vector<std::string> names, std::vector<std::string> paths,
                    bool slot0Exists);
    void SetThumbnailLoaded(bool loaded) { m_thumbnailLoaded = loaded; }
    // Empties the main interface's item list now instead of at the first
    // item record.
    void ClearInventoryNow();
    // The picture last grabbed becomes the display thumbnail.
    void ShowGrabbedThumbnail();
    // Up to limit bytes of a file; none when it cannot be opened.
    static std::optional<std::vector<uint8_t>> ReadSaveFile(const std::string& path, size_t limit = SIZE_MAX);
    static std::string NumberedName(const char* format, int32_t number);

    struct Header {
        uint8_t version = 0;
        int32_t recordCount = 0;
        std::string name;
        std::string date;
    };
    // The file a slot is read from or written to; none when there is none.
    std::optional<std::string> SlotPath(int32_t slot) const;
    static bool ReadHeaderFields(CByteReader& in, Header& header);
    static bool ReadText(CByteReader& in, std::string& text);
    // False for a text that could not be read back.
    static bool WriteText(std::FILE* file, const std::string& text);

private:
    bool WriteVariable(std::FILE* file, const std::string& name, int32_t type, int32_t& records);
    bool ReadTable(CByteReader& in);
    bool AddInventoryItem(const std::string& name);
    bool CreateDeviceSurfaces();
    CPixelFormat DisplayFormat() const;

    std::map<std::string, int32_t> m_variables;
    int32_t m_thumbnailWidth = 0;
    int32_t m_thumbnailHeight = 0;
    int32_t m_slotCount = 0;
    CMipSurface m_displayThumbnail;
    CMipSurface m_grabSurface;
    CMipSurface m_transferImage;
    CMipSurface m_grabCopy;
    int32_t m_scaleDivisor = 0;
    std::string m_profile;
    bool m_thumbnailLoaded = false;
    bool m_slot0Exists = false;
    bool m_firstItemRecordPending = false;
    std::vector<std::string> m_slotNames;
    std::vector<std::string> m_slotPaths;
};
