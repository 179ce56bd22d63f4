/*
 * Save games travel through memory: Save writes header, frame and records into a CMemoryFile,
 * corrects the record count in the finished bytes and hands them to Platform::WriteFileReplacing.
 * Load takes the whole file into a vector, and a CByteReader walks it in the same order, putting
 * each value back into the script globals or the inventory. Enumerate or SetListing has to fill
 * the slot lists before a slot of 0 or more can be read. Thumbnails need CreateSurfaces first, and
 * pass between two surfaces in the display's format and two in a fixed four-byte format that also
 * serves the file.
 */
#include "core/SaveManager.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/Log.h"
#include "framework/SurfaceBlit.h"
#include "platform/FileWrite.h"
#include "platform/KeyboardLanguage.h"
#include "platform/PathResolver.h"
#include "platform/Process.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>

namespace {

constexpr char kMagic[] = {'S', 'A', 'V'};
// The count follows three magic bytes and one version byte, so it fills bytes 4 to 7. Save
// overwrites it there, so any change to the fields before it must move this offset too.
constexpr size_t kCountOffset = 4;
constexpr const char* kUntitledName = "temporaire";
constexpr int32_t kPixelBytes = 4;
// Magic, version, count, then the name: enough of a file to list it.
constexpr size_t kListedHeaderBytes = 8 + 4 + CSaveManager::kMaxText;

bool Put(std::FILE* file, const void* data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool PutU8(std::FILE* file, uint8_t value) { return Put(file, &value, 1); }

// The bytes go out lowest first whatever the machine's own order: 258 is stored as 02 01 00 00.
bool PutU32(std::FILE* file, uint32_t value)
{
    uint8_t bytes[4];
    CByteWriter::StoreLittle(bytes, value, sizeof bytes);
    return Put(file, bytes, sizeof bytes);
}

// The bit pattern is stored, not a rounded text, so a number comes back exactly as it was.
bool PutF32(std::FILE* file, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return PutU32(file, bits);
}

// Up to limit bytes of a file; none when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t limit = SIZE_MAX)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    char buffer[65536];
    // The last short block sets the stream's fail state but still has a gcount above 0, so it is
    // kept, and the next read ends the loop with 0. With a limit of 267, a 5000-byte file is read
    // in one block and 267 bytes of it are kept. An empty file gives an empty vector, not nullopt.
    while (bytes.size() < limit && file.read(buffer, sizeof buffer).gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + std::min<size_t>(file.gcount(), limit - bytes.size()));
    return bytes;
}

// The format must hold exactly one int conversion. "Save.%03d" with 7 gives "Save.007", and 1234
// gives "Save.1234", as the width is only a minimum. Results over 31 characters are cut.
std::string Numbered(const char* format, int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// A memory file the save is written to before it replaces the slot. Its
// bytes grow in a string: the C library's memory streams clear every new
// block of their buffer, which made large saves slow.
class CMemoryFile {
public:
    // The stream keeps the address of m_bytes as its cookie, so the object must stay where it was
    // built; that is why copying is deleted. The 64 KiB buffer gathers the many small writes of a
    // save into few calls of Append.
    CMemoryFile()
    {
        const cookie_io_functions_t functions{nullptr, &CMemoryFile::Append, nullptr, nullptr};
        m_file = fopencookie(&m_bytes, "wb", functions);
        if (m_file)
            std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
    }
    ~CMemoryFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    std::FILE* File() const { return m_file; }
    // Everything written; none when a write failed.
    std::optional<std::string> Take()
    {
        // The error flag has to be read before fclose, which ends the stream. The last part of the
        // data may still sit in the stdio buffer until fclose flushes it, so m_bytes is complete
        // only after that.
        const bool failed = !m_file || std::ferror(m_file);
        if (m_file && std::fclose(m_file) != 0)
            return std::nullopt;
        m_file = nullptr;
        if (failed)
            return std::nullopt;
        return std::move(m_bytes);
    }

private:
    // Runs inside the C library, which an exception must not cross. Out of memory is therefore
    // reported as 0 bytes taken, which stdio turns into a write error on the stream.
    static ssize_t Append(void* cookie, const char* data, size_t size)
    {
        try {
            static_cast<std::string*>(cookie)->append(data, size);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return ssize_t(size);
    }

    std::string m_bytes;
    std::FILE* m_file = nullptr;
};

// Copies source onto the target rectangle, stretched, converting the pixels
// first when the two formats differ.
void CopyStretched(Ondrel::CSurface& target, const CViewport& rect, Ondrel::CSurface& source)
{
    if (target.format == source.format) {
        CSurfaceBlit(target, rect, source, source.Bounds(), 0).Run();
        return;
    }
    CMipSurface converted(source.width, source.height, target.format, source.width, 1);
    converted.Allocate();
    Ondrel::CSurface::Convert(converted, source);
    CSurfaceBlit(target, rect, converted, converted.Bounds(), 0).Run();
}

bool HasPixels(const Ondrel::CSurface& surface) { return surface.width > 0 && surface.height > 0; }

}  // namespace

// ---- Files and paths ---------------------------------------------------------

std::optional<std::string> CSaveManager::ProfileFolder() const { return Platform::ResolvePath(UsersFolder(), m_profile); }

// A root ending in a slash loses just that slash at the first parent_path: "/a/b/" becomes "/a/b",
// then "/a". Without the slash, "/a/b" would end at "/".
std::string CSaveManager::UsersFolder()
{
    const std::filesystem::path root(GetCore()->GetFileManager().GetRootPath());
    return Platform::WritablePath(root.parent_path().parent_path().string(), "Users");
}

// Three ranges of slot: -1 is the untitled file, 0 and up index the listed paths, and anything
// lower is a temporary save, so -2 gives "Save002.tmp". A slot past the end of the list has no
// path here; SaveFilePath supplies one for new saves.
std::optional<std::string> CSaveManager::SlotPath(int32_t slot) const
{
    if (slot == kUntitledSlot)
        return Platform::WritablePath(GetCore()->GetDataRoot(), "Save.tmp");
    if (slot >= 0)
        return size_t(slot) < m_slotPaths.size() ? std::optional(m_slotPaths[slot]) : std::nullopt;
    const std::optional<std::string> folder = ProfileFolder();
    if (!folder)
        return std::nullopt;
    return *folder + "/" + Numbered("Save%03d.tmp", -slot);
}

std::optional<std::vector<uint8_t>> CSaveManager::ReadSaveFile(const std::string& path, size_t limit)
{
    return ReadFileBytes(path, limit);
}

std::string CSaveManager::NumberedName(const char* format, int32_t number) { return Numbered(format, number); }

void CSaveManager::SetListing(const std::string& profile, std::vector<std::string> names,
                              std::vector<std::string> paths, bool slot0Exists)
{
    m_profile = profile;
    m_slotNames = std::move(names);
    m_slotPaths = std::move(paths);
    m_slot0Exists = slot0Exists;
}

// The length is tested while still signed, since a negative one would turn into a huge size_t. A
// bad length also marks the reader as failed, so callers that look at in.Ok() later notice it.
bool CSaveManager::ReadText(CByteReader& in, std::string& text)
{
    const int32_t length = in.ReadI32();
    if (length < 0 || size_t(length) > kMaxText) {
        in.Fail();
        return false;
    }
    const auto bytes = in.ReadBytes(size_t(length));
    text.assign(bytes.begin(), bytes.end());
    return in.Ok();
}

// The limit matches the one in ReadText. It reaches far: a script string of 256 bytes makes
// WriteVariable fail, and with it the whole Save.
bool CSaveManager::WriteText(std::FILE* file, const std::string& text)
{
    return text.size() <= kMaxText && PutU32(file, uint32_t(text.size())) && Put(file, text.data(), text.size());
}

// Ok is tested before memcmp so that a file shorter than the magic is never compared. Wrong magic
// returns false without failing the reader, so callers must use the result and not in.Ok().
bool CSaveManager::ReadHeaderFields(CByteReader& in, Header& header)
{
    const auto magic = in.ReadBytes(sizeof kMagic);
    if (!in.Ok() || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
        return false;
    header.version = in.ReadU8();
    header.recordCount = in.ReadI32();
    return ReadText(in, header.name) && ReadText(in, header.date);
}

// ---- Saving and loading ------------------------------------------------------

std::optional<std::string> CSaveManager::SaveFilePath(int32_t slot, int32_t)
{
    std::optional<std::string> path = SlotPath(slot);
    if (!path && slot >= 0)
        if (const std::optional<std::string> folder = ProfileFolder())
            path = *folder + "/" + Numbered("Save.%03d", slot);
    return path;
}

std::optional<std::string> CSaveManager::LoadFilePath(int32_t slot, int32_t) { return SlotPath(slot); }

// ReadFrame must consume exactly the bytes written here, or the records after them are read from
// the wrong place. Load derives its withThumbnail from the same slot test, so an override of one
// side needs a matching override of the other.
bool CSaveManager::WriteFrame(std::FILE* file, int32_t slot, int32_t) { return slot < 0 || WriteThumbnail(file); }

bool CSaveManager::ReadFrame(CByteReader& in, bool withThumbnail) { return !withThumbnail || ReadThumbnail(in); }

int32_t CSaveManager::WriteChunks(std::FILE* file) { return WriteVariables(file); }

int32_t CSaveManager::ReadChunk(CByteReader& in) { return ReadVariable(in); }

std::tm CSaveManager::LocalTime() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would use a static one shared by
    // the process.
    localtime_r(&now, &local);
    return local;
}

// The target file is touched in the last step alone; every earlier return leaves it as it was. A
// null name overrides the slot passed in, while an empty name is refused.
bool CSaveManager::Save(int32_t slot, const char* name, int32_t userValue)
{
    if (!name)
        slot = kUntitledSlot;
    const std::optional<std::string> path = SaveFilePath(slot, userValue);
    // A name must be there to read the save back.
    if (!path || (name && !*name))
        return false;
    CMemoryFile out;
    std::FILE* file = out.File();
    if (!file || !Put(file, kMagic, sizeof kMagic) || !PutU8(file, kVersion) ||
        !PutU32(file, uint32_t(m_variables.size())) || !WriteText(file, name ? name : kUntitledName) ||
        !WriteText(file, FormatDate(LocalTime(), Platform::GetKeyboardLanguage(), true)))
        return false;
    if (!WriteFrame(file, slot, userValue))
        return false;
    const int32_t records = WriteChunks(file);
    std::optional<std::string> bytes = out.Take();
    if (records < 0 || !bytes)
        return false;
    // Puts the real count over the placeholder, lowest byte first as PutU32 does. The header has
    // been written by now, so the string is long enough.
    for (size_t i = 0; i < 4; ++i)
        (*bytes)[kCountOffset + i] = char(uint32_t(records) >> (8 * i));
    return Platform::WriteFileReplacing(*path, *bytes);
}

bool CSaveManager::Load(int32_t slot, int32_t userValue)
{
    // Makes the first item record of this load clear the inventory. It is set before LoadFilePath,
    // so an override of that or of a later stage can still call ClearInventoryNow to clear early.
    m_firstItemRecordPending = true;
    const std::optional<std::string> path = LoadFilePath(slot, userValue);
    const std::optional<std::vector<uint8_t>> bytes = path ? ReadFileBytes(*path) : std::nullopt;
    if (!bytes)
        return false;
    if (LoadFrom(*bytes, slot >= 0))
        return true;
    LogMessage("Erreur( CSaveManager \\ Load ) : the saved game %s is damaged or cut short.\n", path->c_str());
    return false;
}

// withThumbnail must agree with how the bytes were saved, since the file holds no mark for it:
// true for a slot of 0 or more, false for a negative one. With the wrong value, picture bytes
// would be taken for records or the reverse.
bool CSaveManager::LoadFrom(std::span<const uint8_t> bytes, bool withThumbnail)
{
    CByteReader in(bytes);
    Header header;
    if (!ReadHeaderFields(in, header))
        return false;
    if (!ReadFrame(in, withThumbnail))
        return false;
    for (int32_t i = 0; i < header.recordCount; ++i)
        if (ReadChunk(in) <= 0)
            return false;
    return true;
}

bool CSaveManager::ReadHeader(int32_t slot)
{
    const std::optional<std::vector<uint8_t>> bytes =
        slot >= 0 && size_t(slot) < m_slotPaths.size() ? ReadFileBytes(m_slotPaths[slot]) : std::nullopt;
    // The reader gets a view of bytes, which therefore has to outlive it. A slot without a file
    // gets an empty view.
    CByteReader in(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
    Header header;
    if (bytes && ReadHeaderFields(in, header) && ReadThumbnail(in))
        return true;
    // Any failure drops the flag, so DrawThumbnail does not show the picture of the slot looked at
    // before.
    m_thumbnailLoaded = false;
    return false;
}

bool CSaveManager::IsSlotEmpty(int32_t slot)
{
    const std::optional<std::string> path = SlotPath(slot);
    // Enough for the longest header: 8 fixed bytes, two 4-byte lengths and two texts of 255,
    // together 526. A file with a bad header counts as empty, but the thumbnail and records are
    // not examined.
    const std::optional<std::vector<uint8_t>> bytes = path ? ReadFileBytes(*path, 8 + 8 + 2 * kMaxText) : std::nullopt;
    if (!bytes)
        return true;
    CByteReader in(*bytes);
    Header header;
    return !ReadHeaderFields(in, header);
}

// The base class stores no user data, so it leaves the output untouched.
bool CSaveManager::GetUserdata(int32_t, int32_t&) { return false; }

void CSaveManager::Enumerate(const char* profile)
{
    m_profile = profile ? profile : "";
    // Entry 0 is present whether or not its file exists, with an empty name, so numbered saves
    // start at index 1. m_slot0Exists tells if the file is there.
    m_slotNames.assign(1, "");
    const std::optional<std::string> folder = ProfileFolder();
    m_slotPaths.assign(1, folder ? *folder + "/Save.000" : "");
    m_slot0Exists = folder && Platform::FileExists(m_slotPaths[0]);
    if (!folder)
        return;
    for (int32_t number = 1;; ++number) {
        const std::string path = *folder + "/" + Numbered("Save.%03d", number);
        const std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, kListedHeaderBytes);
        // The first number that cannot be opened ends the listing, so files after a gap are not
        // found: with 001, 002 and 004 present, two are listed.
        if (!bytes)
            return;
        CByteReader in(*bytes);
        const auto magic = in.ReadBytes(sizeof kMagic);
        // Steps over the version byte and the four count bytes.
        in.Skip(5);
        std::string name;
        // ReadText comes first so that a file too short for its header is turned away before
        // memcmp looks at the magic. A rejected file leaves no gap in the lists: if Save.002 is
        // bad, Save.003 takes index 2, which is why each path is stored beside its name.
        if (ReadText(in, name) && std::memcmp(magic.data(), kMagic, sizeof kMagic) == 0) {
            m_slotNames.push_back(name);
            m_slotPaths.push_back(path);
        }
    }
}

std::string CSaveManager::GetSaveText(int32_t index) const
{
    return index >= 0 && size_t(index) < m_slotNames.size() ? m_slotNames[index] : std::string();
}

// tm_mon counts from 0 and tm_year from 1900, hence the additions. 5 March 2024, 14:07:09, gives
// "05/03/2024 14:07:09" for id 1036 and "03/05/2024 14:07:09" for an id outside the list.
std::string CSaveManager::FormatDate(const std::tm& time, uint16_t languageId, bool withSeconds)
{
    const bool dayFirst =
        languageId == 1036 || languageId == 2060 || languageId == 4108 || languageId == 5132 || languageId == 6156;
    const int first = dayFirst ? time.tm_mday : time.tm_mon + 1;
    const int second = dayFirst ? time.tm_mon + 1 : time.tm_mday;
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", first, second, time.tm_year + 1900, time.tm_hour,
                  time.tm_min);
    std::string date = text;
    if (withSeconds) {
        std::snprintf(text, sizeof text, ":%02d", time.tm_sec);
        date += text;
    }
    return date;
}

std::string CSaveManager::DateString() { return FormatDate(LocalTime(), Platform::GetKeyboardLanguage(), false); }

// ---- Variables ---------------------------------------------------------------

bool CSaveManager::AddVariable(const std::string& name, int32_t type)
{
    // emplace keeps the existing entry, so registering a name again does not change its type.
    return m_variables.emplace(name, type).second;
}

// The map is ordered by name, so records are written in that order and not in the order of
// registration.
int32_t CSaveManager::WriteVariables(std::FILE* file)
{
    int32_t records = 0;
    for (const auto& [name, type] : m_variables)
        if (!WriteVariable(file, name, type, records))
            return -1;
    return records;
}

bool CSaveManager::WriteVariable(std::FILE* file, const std::string& name, int32_t type, int32_t& records)
{
    // In the cases that use it, the global is fetched first, so a missing global fails before its
    // tag is written. The count goes up before the write is known to work, which does no harm
    // because a failure discards the whole save.
    const auto record = [&](uint8_t tag) {
        ++records;
        return PutU8(file, tag) && WriteText(file, name);
    };
    switch (type) {
    case kNumber: {
        float value = 0;
        return CScriptFunction::GetGlobalNumber(name.c_str(), value) && record(kNumber) && PutF32(file, value);
    }
    case kString: {
        std::string value;
        return CScriptFunction::GetGlobalString(name.c_str(), value) && record(kString) && WriteText(file, value);
    }
    case kBoolean: {
        bool value = false;
        return CScriptFunction::GetGlobalBool(name.c_str(), value) && record(kBoolean) && PutU8(file, value ? 1 : 0);
    }
    // The registered name is not stored; each record carries an item's name instead. An empty or
    // absent inventory writes no record and still succeeds.
    case kItemList: {
        CInterface* inventory = GetCore()->GetMainInterface();
        for (const char* item = inventory ? inventory->GetNextItemName(true) : nullptr; item;
             item = inventory->GetNextItemName(false)) {
            ++records;
            if (!PutU8(file, kItemList) || !WriteText(file, item))
                return false;
        }
        return true;
    }
    // The script manager writes the table straight to the stream, so its own failure state and the
    // stream's are both checked.
    case kTable: {
        CScriptManager* scripts = CScriptFunction::GetManager();
        ++records;
        return PutU8(file, kTable) && scripts && scripts->SaveGlobalArray(file, name.c_str()) &&
               !scripts->StreamFailed() && !std::ferror(file);
    }
    default:
        return false;
    }
}

// A tag is one byte, so the value returned for an unknown one lies in 0 to 255 and cannot be
// mistaken for -1. A derived class can test it and read that record's data itself.
int32_t CSaveManager::ReadVariable(CByteReader& in)
{
    const uint8_t tag = in.ReadU8();
    if (!in.Ok())
        return -1;
    std::string name;
    bool applied = false;
    switch (tag) {
    case kNumber: {
        const bool named = ReadText(in, name);
        const float value = in.ReadF32();
        // The Ok test comes after the value is read, so a record cut off in the middle never
        // reaches the script.
        applied = named && in.Ok() && CScriptFunction::SetGlobalNumber(name.c_str(), value);
        break;
    }
    case kString: {
        std::string value;
        applied = ReadText(in, name) && ReadText(in, value) && CScriptFunction::SetGlobalString(name.c_str(), value.c_str());
        break;
    }
    case kBoolean: {
        const bool named = ReadText(in, name);
        const uint8_t value = in.ReadU8();
        // Only 1 counts as true; any other byte sets the global to false.
        applied = named && in.Ok() && CScriptFunction::SetGlobalBool(name.c_str(), value == 1);
        break;
    }
    case kItemList:
        applied = ReadText(in, name) && AddInventoryItem(name);
        break;
    case kTable:
        applied = ReadTable(in);
        break;
    default:
        return tag;
    }
    return applied ? tag : -1;
}

// The script reads the table from a file over the rest of the save, and the
// reader goes on where the script stopped. A damaged table fails the load.
bool CSaveManager::ReadTable(CByteReader& in)
{
    CScriptManager* scripts = CScriptFunction::GetManager();
    if (!scripts)
        return false;
    // ReadBytes moves the reader to the end of the data, so the position is noted first and
    // restored for the Skip below.
    const size_t position = in.Position();
    const auto rest = in.ReadBytes(in.Remaining());
    in.Seek(position);
    std::FILE* file = fmemopen(const_cast<uint8_t*>(rest.data()), rest.size(), "rb");
    if (!file)
        return false;
    const bool loaded = scripts->LoadGlobalArray(file) && !scripts->StreamFailed();
    // ftell gives how far the script has read, not how much stdio has buffered. If the table
    // starts at 1000 and 120 bytes are consumed, the next record is read from 1120. It must be
    // asked before fclose.
    const long consumed = std::ftell(file);
    std::fclose(file);
    if (!loaded || consumed < 0)
        return false;
    in.Skip(size_t(consumed));
    return in.Ok();
}

// Dropping the flag keeps a later item record from clearing the inventory a second time and losing
// items added since. A save without item records does not clear it by itself, so this is the way
// to empty it regardless.
void CSaveManager::ClearInventoryNow()
{
    m_firstItemRecordPending = false;
    if (CInterface* inventory = GetCore()->GetMainInterface())
        inventory->ClearItems();
}

// The first item record of a load empties the inventory first.
bool CSaveManager::AddInventoryItem(const std::string& name)
{
    CInterface* inventory = GetCore()->GetMainInterface();
    if (!inventory)
        return false;
    if (m_firstItemRecordPending) {
        inventory->ClearItems();
        m_firstItemRecordPending = false;
    }
    return inventory->AddItem(GetCore()->FindItem(name.c_str()));
}

// ---- Thumbnails --------------------------------------------------------------

CPixelFormat CSaveManager::DisplayFormat() const
{
    const CPixelFormat format = GetCore()->GetScreenFormat();
    return format == CPixelFormat::kUnknown ? CPixelFormat(CPixelFormat::kA8R8G8B8) : format;
}

// These two surfaces follow the screen's format and come out filled with 0, so any picture they
// held must be copied back afterwards, as RestoreDeviceSurfaces does.
bool CSaveManager::CreateDeviceSurfaces()
{
    for (CMipSurface* surface : {&m_displayThumbnail, &m_grabSurface}) {
        surface->Create(m_thumbnailWidth, m_thumbnailHeight, DisplayFormat(), m_thumbnailWidth, 1);
        surface->Allocate();
        Ondrel::CSurface::Fill(*surface, 0);
    }
    return true;
}

bool CSaveManager::CreateSurfaces(int32_t slotCount, int32_t width, int32_t height)
{
    m_slotCount = slotCount;
    m_thumbnailWidth = width;
    m_thumbnailHeight = height;
    if (width <= 0 || height <= 0)
        return false;
    try {
        // Both have a fixed format of four bytes per pixel, which keeps the file independent of
        // the screen. ReleaseDeviceSurfaces leaves them alone, so m_grabCopy can serve as the
        // backup picture.
        for (CMipSurface* surface : {&m_transferImage, &m_grabCopy}) {
            surface->Create(width, height, CPixelFormat::kA8R8G8B8, width, 1);
            surface->Allocate();
            Ondrel::CSurface::Fill(*surface, 0);
        }
        return CreateDeviceSurfaces();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// scale has to be above 0. Sizes are rounded to the nearest, so 1366 at 0.125 is 170.75 and
// becomes 171, while the divisor is cut: a scale of 0.3 gives 3.
bool CSaveManager::Init(int32_t slotCount, float scale)
{
    m_scaleDivisor = static_cast<int32_t>(1.0f / scale);
    const CCore* core = GetCore();
    const auto scaled = [scale](uint16_t size) { return static_cast<int32_t>(std::floor(size * scale + 0.5f)); };
    return CreateSurfaces(slotCount, scaled(core->GetScreenWidth()), scaled(core->GetScreenHeight()));
}

// The display thumbnail does not change here; ShowGrabbedThumbnail copies the picture there.
// m_grabCopy is refreshed at once so that the grab outlasts a release of the device surfaces.
bool CSaveManager::GrabThumbnail()
{
    Ondrel::CSurface* frame = GetCore()->GetFrameSurface();
    if (!frame || !HasPixels(*frame) || !HasPixels(m_grabSurface))
        return false;
    CopyStretched(m_grabSurface, m_grabSurface.Bounds(), *frame);
    Ondrel::CSurface::Convert(m_grabCopy, m_grabSurface);
    return true;
}

void CSaveManager::ReleaseDeviceSurfaces()
{
    m_displayThumbnail.Release();
    m_grabSurface.Release();
}

void CSaveManager::RestoreDeviceSurfaces()
{
    if (m_thumbnailWidth <= 0 || m_thumbnailHeight <= 0)
        return;
    CreateDeviceSurfaces();
    // There is one backup for two surfaces, and the flag tells whose picture it holds:
    // ReadThumbnail stores the loaded one in m_grabCopy, GrabThumbnail the grabbed one. The other
    // surface stays blank.
    Ondrel::CSurface::Convert(m_thumbnailLoaded ? m_displayThumbnail : m_grabSurface, m_grabCopy);
}

bool CSaveManager::WriteThumbnail(std::FILE* file)
{
    if (!PutU32(file, uint32_t(m_thumbnailWidth)) || !PutU32(file, uint32_t(m_thumbnailHeight)))
        return false;
    // Before any size is configured, the two zeros just written are the whole thumbnail.
    if (!HasPixels(m_transferImage))
        return true;
    Ondrel::CSurface::Convert(m_transferImage, m_grabSurface);
    {
        Ondrel::CSurface::CScopedLock lock(m_transferImage, Ondrel::kSurfaceLockSource);
        // Rows are written one by one, so the file holds just the pixels whatever the spacing of
        // rows in memory. A 160 by 120 picture takes 76800 bytes after the two sizes.
        for (int32_t y = 0; y < m_thumbnailHeight; ++y)
            if (!Put(file, m_transferImage.Row(y), size_t(m_thumbnailWidth) * kPixelBytes))
                return false;
    }
    CopyStretched(m_displayThumbnail, m_displayThumbnail.Bounds(), m_grabSurface);
    return true;
}

bool CSaveManager::ReadThumbnail(CByteReader& in)
{
    const int32_t width = in.ReadI32();
    const int32_t height = in.ReadI32();
    // The sizes come from the file, so they are checked against the bytes left before anything is
    // skipped or copied. The product is taken in 64 bits because a width near the int32_t limit
    // times 4 would not fit in 32.
    if (!in.Ok() || width < 0 || height < 0 || !in.CanHold(uint64_t(height), uint64_t(width) * kPixelBytes)) {
        in.Fail();
        return false;
    }
    const size_t rowBytes = size_t(width) * kPixelBytes;
    // Skipping the exact pixel count leaves the reader at the first record, so the rest of the
    // save can be read.
    if (width != m_thumbnailWidth || height != m_thumbnailHeight || !HasPixels(m_transferImage)) {
        in.Skip(rowBytes * size_t(height));
        m_thumbnailLoaded = false;
        return in.Ok();
    }
    {
        Ondrel::CSurface::CScopedLock lock(m_transferImage, Ondrel::kSurfaceLockTarget);
        // The CanHold test above ensures that every row is fully there for memcpy, and the size
        // test that it fits the surface.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(m_transferImage.Row(y), in.ReadBytes(rowBytes).data(), rowBytes);
    }
    Ondrel::CSurface::Convert(m_displayThumbnail, m_transferImage);
    // Keeps a copy from which RestoreDeviceSurfaces can rebuild the display thumbnail. It replaces
    // the backup of an earlier grab.
    Ondrel::CSurface::Convert(m_grabCopy, m_transferImage);
    m_thumbnailLoaded = true;
    return true;
}

void CSaveManager::ShowGrabbedThumbnail()
{
    if (!HasPixels(m_displayThumbnail) || !HasPixels(m_grabCopy))
        return;
    Ondrel::CSurface::Convert(m_displayThumbnail, m_grabCopy);
    m_thumbnailLoaded = true;
}

void CSaveManager::DrawThumbnail(int32_t x, int32_t y, Ondrel::CSurface* target, int32_t)
{
    if (!m_thumbnailLoaded || !target || !HasPixels(m_displayThumbnail))
        return;
    const CViewport rect =
        x == 0 ? target->Bounds() : CViewport(x, y, x + m_thumbnailWidth, y + m_thumbnailHeight);
    CopyStretched(*target, rect, m_displayThumbnail);
}
