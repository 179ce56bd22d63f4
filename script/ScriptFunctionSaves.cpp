// The script functions of saved games: the variable stream that saved tables
// are written to and read from, and the calls that reach the core's save
// manager.
#include "script/ScriptFunction.h"

#include "framework/Log.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Writes script variables as tagged binary records and reads them back, and passes save and load
// requests to the core. A record is one tag byte followed by its payload: four bytes for a number,
// a four-byte length and the characters for a string, nothing for a table header. A reader must
// call ReadType first, since ReadNumber and ReadString expect the tag to be consumed already.
// Stream errors are marked on the manager, because most of these calls have no failure value of
// their own. Save requests go through SaveCore, which demands a save manager.
constexpr char kNumberTag = 'n';
constexpr char kStringTag = 's';
constexpr char kTableTag = 't';
// What one string read keeps; the rest of a longer string is read and dropped.
constexpr size_t kMaxStreamText = 4095;
// The untitled save, where a save without a name goes.
constexpr int32_t kUntitledSave = -1;
// Kept apart from the types in AddVariableSav's switch because it is chosen by the variable's
// name, not by its Lua type.
constexpr int32_t kInventoryType = 4;

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Null also when the core exists but has no save manager, so the functions below need only this
// one test.
CScriptCore* SaveCore()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    CScriptCore* core = manager ? manager->GetCore() : nullptr;
    return core && core->HasSaveManager() ? core : nullptr;
}

int32_t Answer(bool done) { return done ? 0 : -1; }

// The stream behind a script's handle: only the one lent to the array call
// under way.
std::FILE* LentStream(void* file, const char* function)
{
    CScriptManager* manager = CScriptFunction::GetManager();
    // The handle is compared with the manager's stream before it is used as a FILE. One that a
    // script kept from an earlier call is refused unless it equals the stream lent now.
    if (file && manager && file == manager->GetLentStream())
        return static_cast<std::FILE*>(file);
    LogMessage("Erreur ( CScriptFunction \\ %s ) : fichier invalide !", function);
    return nullptr;
}

void MarkFailed()
{
    if (CScriptManager* manager = CScriptFunction::GetManager())
        manager->MarkStreamFailed();
}

bool ReadExactly(std::FILE* stream, void* data, size_t size)
{
    // Zero bytes count as success without touching the stream, which an empty string relies on. A
    // short read marks the failure on the manager, so callers need not do so.
    if (size == 0 || std::fread(data, 1, size, stream) == size)
        return true;
    MarkFailed();
    return false;
}

// Reads and drops size bytes.
bool SkipExactly(std::FILE* stream, size_t size)
{
    char scratch[4096];
    while (size > 0) {
        // Works in pieces of at most 4096 bytes: 10000 bytes are dropped as 4096, 4096 and 1808.
        // Reading instead of seeking makes a truncated stream show up as a failure.
        const size_t part = std::min(size, sizeof scratch);
        if (!ReadExactly(stream, scratch, part))
            return false;
        size -= part;
    }
    return true;
}

void WriteExactly(std::FILE* stream, const void* data, size_t size)
{
    // Nothing is returned; a failed write is known only through the mark on the manager. The size
    // test lets WriteRecord pass a null payload for a table header.
    if (size > 0 && std::fwrite(data, 1, size, stream) != size)
        MarkFailed();
}

void StoreLittle(uint8_t (&bytes)[4], uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

uint32_t LoadLittle(const uint8_t (&bytes)[4])
{
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteRecord(std::FILE* stream, char tag, const void* payload, size_t size)
{
    WriteExactly(stream, &tag, 1);
    WriteExactly(stream, payload, size);
}

// A single folder name: no separator, no drive, not "." or "..".
bool IsFolderName(std::string_view name)
{
    // The colon is refused along with both slashes, so "C:" fails just as "a/b" does, while
    // "player..1" passes.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

// A name relative to the data root that never climbs out of it.
bool IsDataName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        // A missing separator gives npos, which min turns into the end of the name, so the last
        // part is checked as well.
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        // Only a part that is exactly ".." is refused: "data/../x" fails at its second part, while
        // "a..b" passes.
        if (name.substr(start, end - start) == "..")
            return false;
        // Steps over the separator. After the last part, start is one past the size and the loop
        // ends; a trailing separator leaves start equal to the size, where substr still gives a
        // valid empty part.
        start = end + 1;
    }
    return true;
}

void LogAddVariableError(const char* name, const char* error)
{
    LogMessage("%s", OrEmpty(name));
    LogMessage("\nErreur ( CScriptFunction \\ AddVariableSav ) : %s\n", error);
}

}  // namespace

// The variable stream.

std::string CScriptFunction::ReadType(void* file)
{
    std::FILE* stream = LentStream(file, "ReadType");
    char tag = 0;
    // An empty string signals failure, since a successful read gives exactly one character.
    if (!stream || !ReadExactly(stream, &tag, 1))
        return "";
    return std::string(1, tag);
}

// Reads the payload only. The result 0 may be a real number or a failure, and the manager's mark
// tells them apart.
double CScriptFunction::ReadNumber(void* file)
{
    std::FILE* stream = LentStream(file, "ReadNumber");
    uint8_t bytes[4];
    if (!stream || !ReadExactly(stream, bytes, sizeof bytes))
        return 0;
    const uint32_t bits = LoadLittle(bytes);
    float value;
    // Copies the bit pattern rather than converting the value: 0x3F800000 becomes 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string CScriptFunction::ReadString(void* file)
{
    std::FILE* stream = LentStream(file, "ReadString");
    uint8_t bytes[4];
    if (!stream || !ReadExactly(stream, bytes, sizeof bytes))
        return "";
    const int32_t length = static_cast<int32_t>(LoadLittle(bytes));
    // A length of 0x80000000 or more turns negative and is treated as a damaged stream, before any
    // memory is set aside for it.
    if (length < 0) {
        MarkFailed();
        return "";
    }
    const size_t kept = std::min(size_t(length), kMaxStreamText);
    std::string text(kept, '\0');
    // For a length of 5000, 4095 bytes are kept and 905 skipped, which leaves the stream at the
    // next record. Without the skip the following ReadType would take text for a tag.
    if (!ReadExactly(stream, text.data(), kept) || !SkipExactly(stream, size_t(length) - kept))
        return "";
    // Cuts the text at its first zero byte, if it holds one.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void CScriptFunction::WriteNumber(void* file, float number)
{
    std::FILE* stream = LentStream(file, "WriteNumber");
    if (!stream)
        return;
    uint32_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    uint8_t bytes[4];
    StoreLittle(bytes, bits);
    // The number 1.0 takes five bytes: the tag n, then 00 00 80 3F.
    WriteRecord(stream, kNumberTag, bytes, sizeof bytes);
}

void CScriptFunction::WriteString(void* file, const char* text)
{
    std::FILE* stream = LentStream(file, "WriteString");
    // Null text writes nothing, not even a tag, so the stream stays well formed but has one record
    // fewer.
    if (!stream || !text)
        return;
    const size_t length = std::strlen(text);
    uint8_t bytes[4];
    StoreLittle(bytes, uint32_t(length));
    WriteRecord(stream, kStringTag, bytes, sizeof bytes);
    // The characters follow without a closing zero; "abc" takes eight bytes, one for the tag, four
    // for the length and three for the text.
    WriteExactly(stream, text, length);
}

// A tag with no count or end mark: the script has to write for itself whatever it needs to find
// the table's end.
void CScriptFunction::WriteTableHeader(void* file)
{
    if (std::FILE* stream = LentStream(file, "WriteTableHeader"))
        WriteRecord(stream, kTableTag, nullptr, 0);
}

// Saved games.

int32_t CScriptFunction::SaveGameSav(int32_t slot, const char* text) { return SaveGameSavUserdata(slot, text, 0); }

// A save needs its text: without one it would become the untitled save.
int32_t CScriptFunction::SaveGameSavUserdata(int32_t slot, const char* text, int32_t userData)
{
    CScriptCore* core = SaveCore();
    return Answer(core && text && core->SaveGame(slot, text, userData));
}

int32_t CScriptFunction::RestaureGameSav(int32_t slot) { return RestaureGameSavUserdata(slot, 0); }

int32_t CScriptFunction::RestaureGameSavUserdata(int32_t slot, int32_t userData)
{
    CScriptCore* core = SaveCore();
    return Answer(core && core->LoadGame(slot, userData));
}

int32_t CScriptFunction::QuickSaveSav()
{
    CScriptCore* core = SaveCore();
    // The null text is what makes this the untitled save, the very case SaveGameSavUserdata shuts
    // out.
    return Answer(core && core->SaveGame(0, nullptr, 0));
}

// The quick save is the untitled save: it is read back from where it went.
int32_t CScriptFunction::QuickLoadSav()
{
    CScriptCore* core = SaveCore();
    return Answer(core && core->LoadGame(kUntitledSave, 0));
}

int32_t CScriptFunction::SelectGameSav(int32_t slot)
{
    CScriptCore* core = SaveCore();
    if (!core)
        return -1;
    // The outcome of reading the header is not passed on; 0 says only that a save manager was
    // there.
    core->ReadSaveHeader(slot);
    return 0;
}

int32_t CScriptFunction::IsEmptySav(int32_t slot)
{
    CScriptCore* core = SaveCore();
    if (!core)
        return -1;
    return core->IsSaveSlotEmpty(slot) ? 1 : 0;
}

std::optional<std::string> CScriptFunction::GetTextSav(int32_t index)
{
    CScriptCore* core = SaveCore();
    return core ? core->GetSaveText(index) : std::nullopt;
}

// Without a save manager the answer is 0, but a failed read is logged and gives -1. User data of
// either value looks the same to the script.
int32_t CScriptFunction::GetUserdataSav(int32_t index)
{
    CScriptCore* core = SaveCore();
    if (!core)
        return 0;
    int32_t userData = 0;
    if (core->GetSaveUserdata(index, userData))
        return userData;
    LogMessage("Erreur ( CScriptFunction \\ GetUserdataSav ) : erreur de récupération data !");
    return -1;
}

std::optional<std::string> CScriptFunction::GetSaveTime()
{
    CScriptCore* core = SaveCore();
    return core ? std::optional(core->GetSaveDate()) : std::nullopt;
}

int32_t CScriptFunction::UpdateGameSav()
{
    CScriptCore* core = SaveCore();
    return Answer(core && core->GrabSaveThumbnail());
}

int32_t CScriptFunction::UpdateTextSav(const char* profile)
{
    CScriptCore* core = SaveCore();
    // The profile must be a single folder name, so a script cannot have saves listed from a path
    // of its own making.
    if (!core || !profile || !IsFolderName(profile))
        return -1;
    core->ListSaves(profile);
    return 0;
}

// The type is fixed here: a number that later becomes a string is still
// saved as a number.
int32_t CScriptFunction::AddVariableSav(const char* name)
{
    CScriptCore* core = SaveCore();
    if (!core) {
        LogAddVariableError(name, "pointeur de sauvegarde invalide !");
        return -1;
    }
    int32_t type = kInventoryType;
    // "Inventory" is matched with case and skips the look at the Lua global, so it can be added
    // even if no such global exists.
    if (!name || std::strcmp(name, "Inventory") != 0) {
        switch (GetGlobalType(name)) {
        case LUA_TNUMBER: type = 1; break;
        case LUA_TSTRING: type = 2; break;
        case LUA_TTABLE: type = 5; break;
        // Booleans, functions, nil and other Lua types cannot be saved; they are logged and
        // refused before the core is asked.
        default: LogAddVariableError(name, "type invalide !"); return -1;
        }
    }
    if (!core->AddSaveVariable(name, type)) {
        LogAddVariableError(name, "Erreur add variable !");
        return -1;
    }
    return 0;
}

// Does not use SaveCore, so it works without a save manager. A name that IsDataName refuses gives
// 0, the same answer as a file that is not there.
int32_t CScriptFunction::IsFileExist(const char* path)
{
    CScriptManager* manager = GetManager();
    CScriptCore* core = manager ? manager->GetCore() : nullptr;
    return core && path && IsDataName(path) && core->IsLooseDataFile(path) ? 1 : 0;
}
