/*
 * Adds the adventure's own data to the save format and tells which slots hold a save. After the
 * header come a tagged user value, a picture with the area number for slots from 0 up, the script
 * variables and two tagged chunks; the write and read methods must keep to the same order. Slots
 * below kUntitledSlot live in temporary files named by slot and user value. ListSaves has to run
 * first, since ReadSaveInfo, IsEmpty and GetUserValue work from the paths and values it collects.
 * The area last read is kept in m_area, and ShowArea hands it to the page's script.
 */
#include "game/AdventureSaveManager.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/FloatToInt.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"

#include <lua5.1/lua.hpp>

#include <cstring>
#include <filesystem>

namespace {

constexpr char kUserTag[] = {'U', 'S', 'R'};
constexpr char kMagic[] = {'S', 'A', 'V'};
constexpr int32_t kPixelBytes = 4;
// Magic, version, count, name, date, "USR" and the user value: what listing
// and emptiness read of a file.
constexpr size_t kInfoBytes = 8 + 2 * (4 + CSaveManager::kMaxText) + 3 + 4;

// Stores the low byte first whatever the machine: 258 is written as 02 01 00 00. A short write
// gives false.
bool PutU32(std::FILE* file, uint32_t value)
{
    uint8_t bytes[4];
    CByteWriter::StoreLittle(bytes, value, sizeof bytes);
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

// Any tag but the workshop's gives 1, so callers must check the tag before asking.
int ChunkIndex(uint8_t tag) { return tag == CAdventureSaveManager::kWorkshopTag ? 0 : 1; }

}  // namespace

void CAdventureSaveManager::SetChunk(uint8_t tag, Chunk chunk)
{
    // An unknown tag is ignored; without this test it would replace the interface's chunk.
    if (tag == kWorkshopTag || tag == kInterfaceTag)
        m_chunks[ChunkIndex(tag)] = std::move(chunk);
}

int32_t CAdventureSaveManager::CurrentArea()
{
    float area = 0;
    // Only a real Lua number passes: a missing global, or one holding a string, gives -1.
    if (CScriptFunction::GetGlobalType("nAreaName") != LUA_TNUMBER ||
        !CScriptFunction::GetGlobalNumber("nAreaName", area))
        return -1;
    return FloatToInt<int32_t>(area);
}

// ---- Files --------------------------------------------------------------------

std::optional<std::string> CAdventureSaveManager::TemporaryPath(int32_t slot, int32_t userValue) const
{
    const std::optional<std::string> folder = ProfileFolder();
    if (!folder)
        return std::nullopt;
    char name[48];
    // Slot -12 with user value 5 gives "Save012_05.tmp". IsEmpty searches for the same prefix and
    // ending, so the two must change together.
    std::snprintf(name, sizeof name, "Save%03d_%02d.tmp", -slot, userValue);
    return *folder + "/" + name;
}

std::optional<std::string> CAdventureSaveManager::SaveFilePath(int32_t slot, int32_t userValue)
{
    // LoadFilePath splits the slots at the same point, so a temporary save is looked for where it
    // was written.
    return slot < kUntitledSlot ? TemporaryPath(slot, userValue) : CSaveManager::SaveFilePath(slot, userValue);
}

std::optional<std::string> CAdventureSaveManager::LoadFilePath(int32_t slot, int32_t userValue)
{
    return slot < kUntitledSlot ? TemporaryPath(slot, userValue) : CSaveManager::LoadFilePath(slot, userValue);
}

// ---- Saving -------------------------------------------------------------------

bool CAdventureSaveManager::Save(int32_t slot, const char* name, int32_t userValue)
{
    // The untitled slot takes no name; a null name goes through to the base class.
    if (name && slot == kUntitledSlot)
        return false;
    return CSaveManager::Save(slot, name, userValue);
}

bool CAdventureSaveManager::WriteFrame(std::FILE* file, int32_t slot, int32_t userValue)
{
    if (std::fwrite(kUserTag, 1, sizeof kUserTag, file) != sizeof kUserTag || !PutU32(file, uint32_t(userValue)))
        return false;
    // Negative slots carry neither picture nor area, so ReadFrame must be told through
    // withThumbnail which layout to expect. An area of -1 comes back as -1 through ReadI32.
    return slot < 0 || (WriteThumbnail(file) && PutU32(file, uint32_t(CurrentArea())));
}

int32_t CAdventureSaveManager::WriteChunks(std::FILE* file)
{
    const int32_t records = WriteVariables(file);
    if (records < 0)
        return -1;
    for (const uint8_t tag : {kWorkshopTag, kInterfaceTag}) {
        const Chunk& chunk = m_chunks[ChunkIndex(tag)];
        // The tag is written even when the chunk has no writer. Both tags are therefore in the
        // file and the count is the variables plus 2: 40 variables give 42 records.
        if (std::fputc(tag, file) == EOF || (chunk.write && !chunk.write(file)))
            return -1;
    }
    return records + 2;
}

// ---- Reading ------------------------------------------------------------------

bool CAdventureSaveManager::ReadUserValue(CByteReader& in, int32_t& userValue)
{
    // Stays -1 for a save without the tag, and that is still a successful read.
    userValue = -1;
    const size_t position = in.Position();
    // The length is tested first, so a file that ends right after the date is not read past its
    // end.
    if (in.Remaining() >= sizeof kUserTag &&
        std::memcmp(in.ReadBytes(sizeof kUserTag).data(), kUserTag, sizeof kUserTag) == 0) {
        userValue = in.ReadI32();
        return in.Ok();
    }
    // An older save: the bytes after the date belong to what follows.
    in.Seek(position);
    return in.Ok();
}

// Stops after the user value, so the first kInfoBytes of a file are enough for it.
bool CAdventureSaveManager::ReadInfo(CByteReader& in, std::string& name, int32_t& userValue)
{
    Header header;
    if (!ReadHeaderFields(in, header))
        return false;
    name = header.name;
    return ReadUserValue(in, userValue);
}

bool CAdventureSaveManager::ReadPicture(CByteReader& in, int32_t& area)
{
    // The size is read once to check it, then the reader goes back so that ReadThumbnail meets it
    // again. A 160 by 120 picture needs 76800 bytes of pixels and 4 for the area, 76804 in all.
    const size_t position = in.Position();
    const int32_t width = in.ReadI32();
    const int32_t height = in.ReadI32();
    // The size is the manager's, so the pixels and the area number are counted
    // without overflow.
    if (!in.Ok() || width != GetThumbnailWidth() || height != GetThumbnailHeight() || width < 0 || height < 0 ||
        !in.CanHold(uint64_t(height) * uint64_t(width) * kPixelBytes + 4, 1)) {
        in.Fail();
        return false;
    }
    in.Seek(position);
    if (!ReadThumbnail(in))
        return false;
    area = in.ReadI32();
    return in.Ok();
}

bool CAdventureSaveManager::ReadFrame(CByteReader& in, bool withThumbnail)
{
    int32_t userValue = -1;
    int32_t area = -1;
    // Nothing is changed in this class's m_area or in the inventory until the whole frame has been
    // read, so a save that fails here leaves both alone.
    if (!ReadUserValue(in, userValue) || (withThumbnail && !ReadPicture(in, area)))
        return false;
    if (withThumbnail)
        m_area = area;
    // The game's inventory is the saved one from here on, even when the save
    // carries no item.
    ClearInventoryNow();
    return true;
}

int32_t CAdventureSaveManager::ReadChunk(CByteReader& in)
{
    const int32_t tag = ReadVariable(in);
    // Tags in this range are script variables, which ReadVariable has dealt with; only the two
    // chunk tags need more reading.
    if (tag >= kNumber && tag <= kTable)
        return tag;
    if (tag != kWorkshopTag && tag != kInterfaceTag)
        return -1;
    const Chunk& chunk = m_chunks[ChunkIndex(uint8_t(tag))];
    // A chunk without a reader consumes nothing after its tag, which matches one saved without a
    // writer.
    return !chunk.read || chunk.read(in) ? tag : -1;
}

// ---- Listing and selection ------------------------------------------------------

void CAdventureSaveManager::ListSaves(const char* profile)
{
    const std::string name = profile ? profile : "";
    SetListing(name, {}, {}, false);
    // Index 0 is a filler, so that a save's user value stands at its slot number; GetUserValue
    // refuses that index.
    m_userValues.assign(1, -1);
    const std::optional<std::string> folder = ProfileFolder();
    if (!folder) {
        SetListing(name, {""}, {""}, false);
        return;
    }
    std::vector<std::string> names{""};
    std::vector<std::string> paths{*folder + "/Save.000"};
    // Slot 0 is listed whether or not its file exists, so its presence is recorded separately.
    const bool slot0Exists = std::filesystem::is_regular_file(paths[0]);
    for (int32_t number = 1;; ++number) {
        const std::string path = *folder + "/" + NumberedName("Save.%03d", number);
        // The list ends at the first number that cannot be read: with Save.001, Save.002 and
        // Save.004 present, only the first two are listed.
        const std::optional<std::vector<uint8_t>> bytes = ReadSaveFile(path, kInfoBytes);
        if (!bytes)
            break;
        CByteReader in(*bytes);
        std::string saveName;
        int32_t userValue = -1;
        // A file with a bad header keeps its place under a blank name; dropping it would shift the
        // later saves to wrong slot numbers.
        if (!ReadInfo(in, saveName, userValue)) {
            saveName.clear();
            userValue = -1;
        }
        names.push_back(saveName);
        paths.push_back(path);
        m_userValues.push_back(userValue);
    }
    SetListing(name, std::move(names), std::move(paths), slot0Exists);
}

bool CAdventureSaveManager::ReadSaveInfo(int32_t slot)
{
    if (slot < 0) {
        m_area = -1;
        SetThumbnailLoaded(false);
        return false;
    }
    // A slot past the end of the list has no file yet, so the current area and the grabbed picture
    // are used. The result is still false, as no save was read.
    if (size_t(slot) >= GetSlotPaths().size()) {
        m_area = CurrentArea();
        ShowGrabbedThumbnail();
        return false;
    }
    // The whole file is read here, because the picture lies beyond kInfoBytes.
    const std::optional<std::vector<uint8_t>> bytes = ReadSaveFile(GetSlotPaths()[size_t(slot)]);
    if (!bytes)
        return false;
    CByteReader in(*bytes);
    std::string name;
    int32_t userValue = -1;
    int32_t area = -1;
    if (!ReadInfo(in, name, userValue) || !ReadPicture(in, area))
        return false;
    m_area = area;
    return true;
}

bool CAdventureSaveManager::IsEmpty(int32_t slot)
{
    if (slot == kUntitledSlot)
        return true;
    // Judges a file by its header and user value alone; damage further on is not noticed.
    const auto readable = [](const std::string& path) {
        const std::optional<std::vector<uint8_t>> bytes = ReadSaveFile(path, kInfoBytes);
        if (!bytes)
            return false;
        CByteReader in(*bytes);
        std::string name;
        int32_t userValue = -1;
        return ReadInfo(in, name, userValue);
    };
    if (slot < kUntitledSlot) {
        // Any user value: the files Save writes for this slot.
        const std::optional<std::string> folder = ProfileFolder();
        const std::string prefix = NumberedName("Save%03d_", -slot);
        std::error_code error;
        if (!folder)
            return true;
        // With the error code, a folder that cannot be opened yields no entries instead of
        // throwing, and the slot counts as empty.
        for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
            const std::string file = entry.path().filename().string();
            // Requires at least one character between prefix and ending: "Save012_05.tmp" matches,
            // "Save012_.tmp" does not.
            if (file.size() > prefix.size() + 4 && file.compare(0, prefix.size(), prefix) == 0 &&
                file.compare(file.size() - 4, 4, ".tmp") == 0 && readable(entry.path().string()))
                return false;
        }
        return true;
    }
    // Slot 0 is within the list even without a file, hence its extra test.
    if (size_t(slot) >= GetSlotPaths().size() || (slot == 0 && !DoesSlot0Exist()))
        return true;
    return !readable(GetSlotPaths()[size_t(slot)]);
}

bool CAdventureSaveManager::GetUserValue(int32_t index, int32_t& userValue)
{
    if (index < 1 || size_t(index) >= m_userValues.size())
        return false;
    userValue = m_userValues[size_t(index)];
    return true;
}

void CAdventureSaveManager::ShowArea(int32_t x, int32_t y, Ondrel::CSurface* target, int32_t flag)
{
    // The picture is drawn first, then the script is told the area, or -1 when no thumbnail is
    // loaded. Without a main interface only the drawing happens.
    CSaveManager::DrawThumbnail(x, y, target, flag);
    CInterface* page = GetCore()->GetMainInterface();
    if (page)
        GetCore()->GetScriptManager().ActionNotifyScript(page->GetScriptId(), "Area", "DisplayArea",
                                                         IsThumbnailLoaded() ? m_area : -1, 0);
}
