#pragma once
#include "core/SaveManager.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The game's saved games over the engine's. A slot file "Save.%03d" of the
// profile folder holds the engine's header (name, date with seconds), then
// "USR" and the caller's user value, then for slots of 0 or more the
// thumbnail (exactly the manager's size) and the area number (the script
// global "nAreaName"), then the variable records followed by the workshop's
// record (tag 7) and the in-game interface's (tag 8); the record count is
// written last.
//
// Temporary saves "Save%03d_%02d.tmp" (the negated slot and the user value)
// have no thumbnail nor area number; a save without a name is the untitled
// "Save.tmp" beside the data, slot -1. Older files without "USR" still load.
// Every length and count is checked against what remains; an unknown record
// makes the file corrupt.
class CAdventureSaveManager : public CSaveManager {
public:
    static constexpr uint8_t kWorkshopTag = 7;
    static constexpr uint8_t kInterfaceTag = 8;

    // A part of the game that keeps its own record: it writes the record's
    // bytes after the tag and reads them back; false fails the save or the
    // load. A tag without one keeps an empty record.
    struct Chunk {
        std::function<bool(std::FILE*)> write;
        std::function<bool(CByteReader&)> read;
    };
    void SetChunk(uint8_t tag, Chunk chunk);

    // A name with slot -1 is refused: that slot is the untitled save's.
    bool Save(int32_t slot, const char* name, int32_t userValue) override;
    // Slot 0 ("Save.000", listed whether it exists or not), then the numbers
    // from 1 on as long as their files exist; a file that does not read as a
    // save is listed with an empty name and user value -1.
    void ListSaves(const char* profile);
    // The thumbnail and area number of the slot shown by the save screens:
    // a listed slot's from its file (true); a new slot's from the last grab
    // and the current area; none for a negative slot.
    bool ReadSaveInfo(int32_t slot);
    bool IsEmpty(int32_t slot);
    // The user value of a listed slot from 1 on.
    bool GetUserValue(int32_t index, int32_t& userValue);
    // Draws the loaded thumbnail and tells the interface's script the area
    // shown ("Area", "DisplayArea", the area or -1 without thumbnail).
    void ShowArea(int32_t x, int32_t y, Ondrel::CSurface* target, int32_t flag);

    void Enumerate(const char* profile) override { ListSaves(profile); }
    bool ReadHeader(int32_t slot) override { return ReadSaveInfo(slot); }
    bool IsSlotEmpty(int32_t slot) override { return IsEmpty(slot); }
    bool GetUserdata(int32_t index, int32_t& userValue) override { return GetUserValue(index, userValue); }
    void DrawThumbnail(int32_t x, int32_t y, Ondrel::CSurface* target, int32_t flag) override
    {
        ShowArea(x, y, target, flag);
    }

    // The area number of the last load, save info or new slot; -1 for none.
    int32_t GetArea() const { return m_area; }
    const std::vector<int32_t>& GetUserValues() const { return m_userValues; }
    // "nAreaName" truncated toward zero; -1 when it holds no number.
    static int32_t CurrentArea();

protected:
    std::optional<std::string> SaveFilePath(int32_t slot, int32_t userValue) override;
    std::optional<std::string> LoadFilePath(int32_t slot, int32_t userValue) override;
    bool WriteFrame(std::FILE* file, int32_t slot, int32_t userValue) override;
    bool ReadFrame(CByteReader& in, bool withThumbnail) override;
    int32_t WriteChunks(std::FILE* file) override;
    int32_t ReadChunk(CByteReader& in) override;

private:
    // "USR" and the user value after the date; -1 without them.
    static bool ReadUserValue(CByteReader& in, int32_t& userValue);
    // Header and user value.
    static bool ReadInfo(CByteReader& in, std::string& name, int32_t& userValue);
    // The thumbnail of the manager's size and the area number.
    bool ReadPicture(CByteReader& in, int32_t& area);
    std::optional<std::string> TemporaryPath(int32_t slot, int32_t userValue) const;

    std::vector<int32_t> m_userValues;
    int32_t m_area = -1;
    Chunk m_chunks[2];
};
