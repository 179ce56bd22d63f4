/*
 * Finds files by name and opens them as loose host files or as entries of archives. The install
 * list fills an index that says on which discs a file lies and whether it is in an archive. Locate
 * turns a name into a place and hands it to opener callbacks, which Open and OpenStream each
 * supply in their own form, while GetRealPath makes a narrower search for loose files. Outside
 * developer mode the list must be read and a find-disc callback set before Locate can find
 * anything. The index, drives, archives and handles are shared under m_lock, which is released
 * before the callback is called.
 */
#include "files/FileManager.h"

#include "files/BigFileStreamBuf.h"
#include "files/InstallList.h"
#include "framework/Log.h"
#include "platform/PathResolver.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

const char* const kQualityDirs[] = {"CMN\\", "LOW\\", "MED\\", "HIG\\"};
const char* const kQualityNames[] = {"cmn", "low", "med", "hig"};
// Both language tables are indexed by m_language, so they must keep the same order and hold
// kLanguageCount entries each.
const char* const kLanguageDirs[] = {"FR\\", "UK\\", "US\\", "RU\\", "JP\\", "GE\\", "IT\\",
                                     "SP\\", "HU\\", "TW\\", "GK\\", "PL\\", "CZ\\"};
const char* const kLanguagePrefixes[] = {"loc_FR", "loc_UK", "loc_US", "loc_RU", "loc_JP", "loc_GE", "loc_IT",
                                         "loc_SP", "loc_HU", "loc_TW", "loc_GK", "loc_PL", "loc_CZ"};
const char* const kInstalledDiscDirs[] = {"cd1\\", "cd2\\", "cd3\\"};
const char kLocDir[] = "LOC\\";
const char kCommonDir[] = "CMN\\";
const char kCommonName[] = "cmn";
const char kPatchName[] = "patch.bf";
const char kArchiveExtension[] = ".bf";
constexpr int kLanguageCount = 13;
constexpr int kQualityCount = 4;
constexpr size_t kLineSize = 4096;
constexpr size_t kChunk = 65536;

// The index key: upper-cased, and for handles '/' read as '\'.
std::string Key(const char* name, bool slashesAsBackslashes)
{
    // For a handle "datas/a.txt" becomes "DATAS\A.TXT"; otherwise the slash stays and the key is
    // "DATAS/A.TXT". Letters outside a to z are left alone, whatever the locale.
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c == '/' && slashesAsBackslashes)
            c = '\\';
    }
    return key;
}

std::string WithBackslash(const char* text)
{
    std::string s(text);
    // An empty text becomes a single backslash.
    if (s.empty() || s.back() != '\\')
        s += '\\';
    return s;
}

// The host form of a root folder, its components found whatever their case
// ("..\..\Datas" after the executable's folder finds "datas"); an empty one
// is the current folder.
std::string HostFolder(const char* text)
{
    std::string s(text);
    std::replace(s.begin(), s.end(), '\\', '/');
    if (s.empty())
        s = ".";
    // A path that cannot be resolved is kept as written, with its slashes turned.
    if (const auto resolved = Platform::ResolvePath(s.front() == '/' ? "/" : "", s))
        s = *resolved;
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

// fopen modes on this system: text mode is the default, 't' means nothing.
std::string HostMode(const char* mode)
{
    std::string s(mode);
    s.erase(std::remove(s.begin(), s.end(), 't'), s.end());
    return s;
}

std::FILE* OpenHost(const std::optional<std::string>& path, const char* mode)
{
    return path ? std::fopen(path->c_str(), HostMode(mode).c_str()) : nullptr;
}

// An input stream that owns its buffer over an archive entry.
struct CEntryBuffer {
    CBigFileStreamBuf buffer;
};

// CEntryBuffer is the first base so that the buffer exists before std::istream is given its
// address, and is destroyed after the stream.
class CEntryStream : private CEntryBuffer, public std::istream {
public:
    CEntryStream() : std::istream(&buffer) {}
    bool Open(const std::shared_ptr<CBigFileManager>& archive, const std::string& name, bool binary)
    {
        return buffer.Open(archive, name, binary);
    }
};

}  // namespace

CFileManager::CFileManager()
{
    m_drives.fill(kDriveUnknown);
}

CFileManager::~CFileManager()
{
    // Closes whatever handles are still open.
    Reset();
}

void CFileManager::SetFindDiscCallback(FindDiscCallback callback, void* user)
{
    // A null callback leaves the present one in place; Reset is what clears it.
    if (!callback)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_findDisc = callback;
    m_findDiscUser = user;
}

void CFileManager::SetDiscFolder(const char* name)
{
    if (name)
        m_discFolder = WithBackslash(name);
}

void CFileManager::SetRootPath(const char* path)
{
    if (path)
        m_root = HostFolder(path);
}

void CFileManager::SetDiscDrive(int disc, int drive)
{
    // Discs count from 1 here but from 0 in m_drives and the other methods, so disc 1 is stored in
    // m_drives[0].
    if (disc < 1 || disc > kDiscCount)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // A drive holds one disc at a time. If disc 1 was in drive 3 and disc 2 is now set there, disc
    // 1 becomes unknown again.
    for (uint8_t& known : m_drives)
        if (known == static_cast<uint8_t>(drive))
            known = kDriveUnknown;
    m_drives[disc - 1] = static_cast<uint8_t>(drive);
}

void CFileManager::SetDriveFolder(int drive, const std::string& folder)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_driveFolders[drive] = HostFolder(folder.c_str());
}

const std::string& CFileManager::GetDriveFolder(int drive) const
{
    // Gives an unknown drive something lasting to return a reference to.
    static const std::string none;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_driveFolders.find(drive);
    return it == m_driveFolders.end() ? none : it->second;
}

const char* CFileManager::GetQualityDir() const
{
    return m_quality >= 0 && m_quality < kQualityCount ? kQualityDirs[m_quality] : kCommonDir;
}

const char* CFileManager::GetLanguageDir() const
{
    // A language out of range falls back to the first table entry, as it does in ArchiveNames.
    return kLanguageDirs[m_language >= 0 && m_language < kLanguageCount ? m_language : 0];
}

// ---- install list ----

bool CFileManager::ReadListFile(const char* name)
{
    // Developer mode searches folders directly and needs no index.
    if (m_developerMode)
        return true;
    // A second list is refused while the index holds entries; Reset empties it.
    if (!name || !m_index.empty())
        return false;
    std::FILE* file = nullptr;
    // The list is searched for like any loose file, the most specific folder first, and the first
    // one that opens is used.
    for (const std::string& candidate : Candidates(name))
        if ((file = OpenHost(Platform::ResolvePath(m_root, candidate), "rt")))
            break;
    if (!file)
        return false;
    const bool ok = ReadList(file);
    std::fclose(file);
    return ok;
}

bool CFileManager::ReadList(std::FILE* file)
{
    char line[kLineSize];
    bool ended = false;  // the last line read reached the end of the file
    const auto next = [&] {
        // A failed read empties the line, so the previous statement is not matched again.
        if (!std::fgets(line, sizeof line, file))
            line[0] = '\0';
        ended = std::feof(file) != 0;
    };
    next();
    std::array<int, 3> version{};
    // The version line is optional. When it is missing, the same line is tried as the first
    // statement.
    if (CInstallList::MatchVersion(line, version)) {
        m_listVersion = version;
        next();
    }
    std::string entry;
    int disc = kDiscHardDisk, flag = 0;
    bool ok = true;
    // The AddBigFile lines must come before the AddFile lines: the first line that does not match
    // ends this loop, and the next loop no longer looks for archives. A line that runs into the
    // end of the file is not taken as a statement.
    while (ok && !ended && CInstallList::MatchStatement(line, "AddBigFile", entry, disc, flag)) {
        // A refused disc number stops the reading and fails the list, but what was added before it
        // stays.
        ok = AddBigFile(entry.c_str(), static_cast<uint8_t>(disc), flag);
        next();
    }
    while (ok && !ended && CInstallList::MatchStatement(line, "AddFile", entry, disc, flag)) {
        ok = AddFile(entry.c_str(), static_cast<uint8_t>(disc), flag);
        next();
    }
    return ok;
}

bool CFileManager::AddBigFile(const char* name, int disc, int installed)
{
    if (!name || disc < 0 || disc >= kDiscCount)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // Naming an archive again updates its installed mark and keeps an archive already open. The
    // name is not passed through Key, unlike the names in AddFile.
    CDiscBigFile& archive = m_discBigFiles[disc][name];
    archive.installed = installed;
    return true;
}

bool CFileManager::AddFile(const char* name, int disc, int inBigFile)
{
    const bool known = (disc >= 0 && disc < kDiscCount) || disc == kDiscPatch || disc == kDiscHardDisk;
    if (!name || !known)
        return false;
    const auto byte = static_cast<uint8_t>(disc);
    std::lock_guard<std::mutex> guard(m_lock);
    // The first statement for a name decides inBigFile; later ones change its discs alone. A patch
    // file counts as archived whatever the argument says.
    const auto [it, added] = m_index.try_emplace(Key(name, false));
    CFileEntry& entry = it->second;
    if (added) {
        entry.inBigFile = byte == kDiscPatch ? 1 : inBigFile != 0;
        entry.discs = {byte};
    } else if (byte == kDiscPatch) {
        // The patch replaces all earlier places. The hard disk does so too, unless the patch comes
        // first in the list.
        entry.discs = {kDiscPatch};
    } else if (byte == kDiscHardDisk) {
        if (entry.discs.empty() || entry.discs.front() != kDiscPatch)
            entry.discs = {kDiscHardDisk};
    } else {
        // Discs gather in list order: statements for disc 0 and then disc 2 give {0, 2}, which
        // ChooseDisc reads from the back.
        entry.discs.push_back(byte);
    }
    return true;
}

std::optional<CFileEntry> CFileManager::FindEntry(const std::string& name) const
{
    CFileEntry entry;
    if (!LookUp(Key(name.c_str(), true), entry))
        return std::nullopt;
    return entry;
}

bool CFileManager::LookUp(const std::string& key, CFileEntry& entry) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_index.find(key);
    // An entry without discs counts as not found, so ChooseDisc can rely on at least one.
    if (it == m_index.end() || it->second.discs.empty())
        return false;
    // Copied out, so callers can go on using the entry after the lock is released.
    entry = it->second;
    return true;
}

// ---- where a file lies ----

std::vector<std::string> CFileManager::Candidates(const std::string& name) const
{
    // With language UK and quality LOW, "a.txt" is looked for as LOC\UK\LOW\a.txt,
    // LOC\UK\CMN\a.txt, CMN\LOW\a.txt and CMN\CMN\a.txt, in that order.
    const std::string language = std::string(kLocDir) + GetLanguageDir();
    return {language + GetQualityDir() + name, language + kCommonDir + name,
            std::string(kCommonDir) + GetQualityDir() + name, std::string(kCommonDir) + kCommonDir + name};
}

std::vector<std::string> CFileManager::ArchiveNames() const
{
    // Follows the order of Candidates: for UK and low these are loc_UK_low.bf, loc_UK_cmn.bf,
    // cmn_low.bf and cmn_cmn.bf.
    const std::string language = kLanguagePrefixes[m_language >= 0 && m_language < kLanguageCount ? m_language : 0];
    const std::string quality = m_quality >= 0 && m_quality < kQualityCount ? kQualityNames[m_quality] : kCommonName;
    return {language + "_" + quality + kArchiveExtension, language + "_" + kCommonName + kArchiveExtension,
            std::string(kCommonName) + "_" + quality + kArchiveExtension,
            std::string(kCommonName) + "_" + kCommonName + kArchiveExtension};
}

uint8_t CFileManager::ChooseDisc(const CFileEntry& entry, bool patchAllowed) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Later statements win. For {0, 2} with both drives known the answer is 2; with disc 2 in no
    // known drive it is 0.
    for (auto it = entry.discs.rbegin(); it != entry.discs.rend(); ++it) {
        const uint8_t d = *it;
        if (d == kDiscHardDisk || (d == kDiscPatch && patchAllowed))
            return d;
        if (d < kDiscCount && m_drives[d] != kDriveUnknown)
            return d;
    }
    // No place is ready, so the first one listed is returned, and the caller can then ask for that
    // disc. This may be the patch even when patchAllowed is false.
    return entry.discs.front();
}

std::string CFileManager::DiscBase(int disc) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_driveFolders.find(m_drives[disc]);
    // A drive without a folder gives an empty base, which SearchLoose refuses. The disc must
    // already be below kDiscCount, as it indexes m_drives.
    return it == m_driveFolders.end() ? std::string() : it->second;
}

// The disc must be in a known drive; the find-disc callback is asked when it
// is not, with the other files of discs closed so that the disc can be changed.
bool CFileManager::NeedDrive(int disc, uint32_t handle)
{
    FindDiscCallback callback;
    void* user;
    {
        // The callback is copied here and called without the lock, because it may report the disc
        // through SetDiscDrive, which takes m_lock itself.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_drives[disc] != kDriveUnknown)
            return true;
        callback = m_findDisc;
        user = m_findDiscUser;
    }
    CloseOtherFiles(handle);
    if (!callback || !callback(disc, user))
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // The callback's word is not enough: the disc must have been given a drive by now.
    return m_drives[disc] != kDriveUnknown;
}

bool CFileManager::SearchLoose(const std::string& base, const std::string& prefix, const std::string& name, int disc,
                               const LooseOpener& open) const
{
    if (base.empty())
        return false;
    // The first candidate that the opener accepts ends the search.
    for (const std::string& candidate : Candidates(name))
        if (open(base, prefix + candidate, disc))
            return true;
    return false;
}

std::shared_ptr<CBigFileManager> CFileManager::OpenBigFile(const std::optional<std::string>& path)
{
    // Opening the file plainly first tells an archive that cannot be opened from one that is
    // damaged, which get different messages. An unresolved path is not reported at all.
    // PatchArchive calls this with m_lock held, so nothing here may take that lock.
    std::FILE* probe = OpenHost(path, "rb");
    if (!probe) {
        if (path) {
            LogMessage("Erreur( CFileManager \\ Open ) : archive introuvable : %s !\n", path->c_str());
            NoteReadFailure("the archive " + *path + " cannot be opened");
        }
        return nullptr;
    }
    std::fclose(probe);
    auto archive = std::make_shared<CBigFileManager>(CBigFileManager::kDefaultHandles);
    archive->Initialize(kBigFileLibraryVersion);
    if (!archive->OpenArchive(*path)) {
        LogMessage("%s [%s]", archive->GetErrorText().c_str(), path->c_str());
        NoteReadFailure("the archive " + *path + " is damaged or cut short");
        return nullptr;
    }
    return archive;
}

std::shared_ptr<CBigFileManager> CFileManager::PatchArchive()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Opened at first use and kept until Reset, even if the language changes in between. A failed
    // opening leaves it null, so the next call tries again.
    if (!m_patch)
        m_patch = OpenBigFile(Platform::ResolvePath(m_root, std::string(kLocDir) + GetLanguageDir() + kPatchName));
    return m_patch;
}

// A null result has two meanings. With refused false the archive is not listed for this disc and
// the caller may try the next name; with refused true the disc or the archive could not be had.
// onDisc is set once the archive is found in the list.
std::shared_ptr<CBigFileManager> CFileManager::DiscArchive(int disc, const std::string& name, uint32_t handle,
                                                           bool& refused, bool& onDisc)
{
    refused = false;
    uint32_t installed = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_discBigFiles[disc].find(name);
        if (it == m_discBigFiles[disc].end())
            return nullptr;
        onDisc = !it->second.installed;
        installed = it->second.installed;
        // An archive left on a disc is used while its disc is in the drive it
        // was opened from; otherwise the disc is asked for first.
        if (it->second.archive && (installed || (m_drives[disc] != kDriveUnknown && it->second.drive == m_drives[disc])))
            return it->second.archive;
    }
    std::optional<std::string> path;
    uint8_t drive = kDriveUnknown;
    if (installed) {
        // Installed archives lie in a folder for each disc under the root, so disc 0 uses cd1\.
        path = Platform::ResolvePath(m_root, kInstalledDiscDirs[disc] + name);
    } else {
        if (!NeedDrive(disc, handle)) {
            refused = true;
            return nullptr;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        // The drive is read again, since the disc may have just been put in. If it is back in the
        // drive its archive was opened from, that archive serves again.
        drive = m_drives[disc];
        const auto it = m_discBigFiles[disc].find(name);
        if (it != m_discBigFiles[disc].end() && it->second.archive && it->second.drive == drive)
            return it->second.archive;
    }
    // The disc is in another drive than before: its archive is opened anew
    // there. The files of discs were closed when the disc was asked for.
    if (!installed)
        path = Platform::ResolvePath(DiscBase(disc), m_discFolder + name);
    std::shared_ptr<CBigFileManager> archive = OpenBigFile(path);
    std::lock_guard<std::mutex> guard(m_lock);
    refused = !archive;
    // Looked up afresh because the lock was released while the archive was opened and the list may
    // have changed. The archive is returned even if its list entry is gone.
    const auto it = m_discBigFiles[disc].find(name);
    if (archive && it != m_discBigFiles[disc].end()) {
        // Replacing an earlier archive does not end streams opened on it, as each stream buffer
        // holds its own share.
        it->second.archive = archive;
        it->second.drive = drive;
    }
    return archive;
}

bool CFileManager::Locate(const char* name, bool slashesAsBackslashes, uint32_t handle, const LooseOpener& loose,
                          const EntryOpener& entry)
{
    // Tries the candidate folders under the root, then the name directly under the root, then the
    // current folder.
    if (m_developerMode) {
        return SearchLoose(m_root, "", name, -1, loose) || loose(m_root, name, -1) || loose("./", name, -1);
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Without a callback nothing is found, not even files on the hard disk.
        if (!m_findDisc)
            return false;
    }
    CFileEntry found;
    if (!LookUp(Key(name, slashesAsBackslashes), found))
        return false;
    const uint8_t d = ChooseDisc(found, true);
    // Entry names are upper-cased but keep their '/', unlike the index key of a handle.
    const std::string entryName = Key(name, false);
    if (d == kDiscPatch) {
        const auto archive = PatchArchive();
        return archive && entry(archive, entryName, -1);
    }
    if (!found.inBigFile) {
        if (d == kDiscHardDisk)
            return SearchLoose(m_root, "", name, -1, loose);
        // The order matters: the range check guards the array access, and NeedDrive must have
        // settled the drive before DiscBase looks up its folder.
        return d < kDiscCount && NeedDrive(d, handle) && SearchLoose(DiscBase(d), m_discFolder, name, d, loose);
    }
    if (d >= kDiscCount)
        return false;
    for (const std::string& archiveName : ArchiveNames()) {
        bool refused = false, onDisc = false;
        const auto archive = DiscArchive(d, archiveName, handle, refused, onDisc);
        // The remaining archives belong to the same disc, so the search stops instead of asking
        // for it again.
        if (refused)
            return false;
        // The disc number marks a file that must be closed when discs are changed; -1 lets files
        // in installed archives stay open.
        if (archive && entry(archive, entryName, onDisc ? d : -1))
            return true;
    }
    return false;
}

// ---- handles ----

uint32_t CFileManager::NewHandle()
{
    // Registers an empty record before any file is opened, so the number can be passed down and
    // spared when the other disc files are closed.
    std::lock_guard<std::mutex> guard(m_lock);
    const uint32_t handle = m_nextHandle++;
    m_handles[handle] = std::make_unique<COpenFile>();
    return handle;
}

void CFileManager::ReleaseHandle(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_handles.erase(handle);
}

// Reserves a handle, lets Locate find the file and has the openers fill the record. On failure the
// handle is released and set to 0.
bool CFileManager::Open(uint32_t& handle, const char* name, const char* mode)
{
    if (!name || !mode)
        return false;
    handle = NewHandle();
    const uint32_t self = handle;
    const auto record = [&](const std::function<void(COpenFile&)>& fill) {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_handles.find(self);
        if (it != m_handles.end())
            fill(*it->second);
        return it != m_handles.end();
    };
    const LooseOpener loose = [&](const std::string& base, const std::string& relative, int disc) {
        std::FILE* file = OpenHost(Platform::ResolvePath(base, relative), mode);
        if (!file)
            return false;
        // If the handle was removed in the meantime, the file just opened has no owner and is
        // closed again.
        if (!record([&](COpenFile& r) { r.file = file, r.disc = disc; }))
            std::fclose(file);
        return true;
    };
    const EntryOpener entry = [&](const std::shared_ptr<CBigFileManager>& archive, const std::string& entryName,
                                  int disc) {
        int entryHandle = 0;
        if (!archive->OpenFile(entryName.c_str(), entryHandle, kBigFileBinary)) {
            // Not finding the entry is normal, as several archives are tried in turn. Other errors
            // are noted as read failures.
            if (archive->GetErrorCode() != kBigFileCannotOpen)
                NoteArchiveFailure(*archive, entryName);
            return false;
        }
        // The record keeps a plain pointer and no share of the archive, so it must be closed
        // before the manager lets the archive go.
        if (!record([&](COpenFile& r) { r.archive = archive.get(), r.entry = entryHandle, r.disc = disc, r.name = entryName; }))
            archive->CloseFile(entryHandle);
        return true;
    };
    if (Locate(name, true, self, loose, entry))
        return true;
    ReleaseHandle(self);
    handle = 0;  // never a handle: 0 is not handed out
    return false;
}

namespace {

// Closes the host file or the archive entry and blanks the record, so closing it again does
// nothing. Close, CloseOtherFiles and Reset call it with m_lock held.
void CloseRecord(COpenFile& record)
{
    if (record.file)
        std::fclose(record.file);
    else if (record.archive)
        record.archive->CloseFile(record.entry);
    record = COpenFile();
}

}  // namespace

void CFileManager::Close(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return;
    CloseRecord(*it->second);
    m_handles.erase(it);
}

// Only files read from a disc are closed: the others keep being read (a
// sound streaming from the hard disk, say) while the disc is changed.
void CFileManager::CloseOtherFiles(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& [number, record] : m_handles)
        if (number != handle && record->disc >= 0)
            CloseRecord(*record);
}

// The pointer is handed out after the lock is released and is valid until the handle is closed or
// Reset runs.
COpenFile* CFileManager::GetOpenFile(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    return it == m_handles.end() ? nullptr : it->second.get();
}

uint32_t CFileManager::Read(uint32_t handle, void* buffer, uint32_t size)
{
    if (size == 0 || !buffer)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return 0;
    COpenFile& record = *it->second;
    // Host files take this path and never set readFailed, which concerns archives.
    if (record.file)
        return static_cast<uint32_t>(std::fread(buffer, 1, size, record.file));
    size_t read = 0;
    // Only the first failure on a handle is noted, so repeated reads do not fill the log. Bytes
    // read before the failure are still counted.
    if (record.archive && !record.archive->ReadFile(record.entry, buffer, size, &read) && !record.readFailed) {
        record.readFailed = true;
        NoteArchiveFailure(*record.archive, record.name);
    }
    return static_cast<uint32_t>(read);
}

// A damaged or cut-short archive is named with the entry that could not be
// read.
void CFileManager::NoteArchiveFailure(const CBigFileManager& archive, const std::string& entry)
{
    const std::string& path = archive.GetArchiveName();
    LogMessage("%s [%s : %s]\n", archive.GetErrorText().c_str(), path.c_str(), entry.c_str());
    NoteReadFailure("the archive " + path + " is damaged or cut short: " + entry + " cannot be read");
}

void CFileManager::NoteReadFailure(const std::string& text)
{
    // A lock of its own, because Read and PatchArchive get here with m_lock already held, and
    // std::mutex cannot be taken twice by one thread.
    std::lock_guard<std::mutex> guard(m_failureLock);
    m_lastReadFailure = text;
}

std::string CFileManager::GetLastReadFailure() const
{
    std::lock_guard<std::mutex> guard(m_failureLock);
    return m_lastReadFailure;
}

// Reads a four-byte length, lowest byte first, and then that many characters. An unknown handle
// gives an empty text and true; a short read gives an empty text and false.
bool CFileManager::ReadString(uint32_t handle, std::string& text)
{
    text.clear();
    if (!GetOpenFile(handle))
        return true;
    uint8_t bytes[4];
    if (Read(handle, bytes, 4) != 4)
        return false;
    // Bytes 2C 01 00 00 give 0x2C + 0x100 = 300. The top byte is shifted as unsigned, so it does
    // not run into the sign bit of an int.
    const int32_t length = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24);
    if (length < 1)
        return true;
    // Checked before allocating, so a corrupt length cannot ask for a huge buffer.
    if (static_cast<size_t>(length) > kMaxStringLength)
        return false;
    std::string read(static_cast<size_t>(length), '\0');
    if (Read(handle, read.data(), static_cast<uint32_t>(length)) != static_cast<uint32_t>(length))
        return false;
    // The text ends at the first zero byte: four stored bytes "ab", 0, "c" give "ab", while the
    // file position still moves past all four.
    text.assign(read.c_str());
    return true;
}

int CFileManager::Write(uint32_t handle, const void* buffer, uint32_t size)
{
    if (size == 0)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    // An unknown handle gives -1, while an archive entry, which cannot be written, gives 0.
    if (it == m_handles.end())
        return -1;
    const COpenFile& record = *it->second;
    return record.file && buffer ? static_cast<int>(std::fwrite(buffer, 1, size, record.file)) : 0;
}

bool CFileManager::PutChar(uint32_t handle, char c)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    // fputc returns the character as an unsigned char, so a written 0xFF comes back as 255 and is
    // not mistaken for EOF.
    return it != m_handles.end() && it->second->file && std::fputc(c, it->second->file) != EOF;
}

bool CFileManager::Seek(uint32_t handle, long offset, int origin)
{
    if (origin < 0 || origin > 2)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return false;
    const COpenFile& record = *it->second;
    if (record.file) {
        // Origins are 0 for the start, 1 for the current position and 2 for the end. The archive
        // takes the number itself; host files need the C constants.
        const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
        return std::fseek(record.file, offset, whence) == 0;
    }
    return record.archive && record.archive->SeekFile(record.entry, static_cast<int>(offset), origin);
}

long CFileManager::Tell(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return -1;
    const COpenFile& record = *it->second;
    if (record.file)
        return std::ftell(record.file);
    return record.archive ? record.archive->TellFile(record.entry) : -1;
}

long CFileManager::GetLength(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return -1;
    const COpenFile& record = *it->second;
    if (record.archive)
        return record.archive->GetFileLength(record.entry);
    if (!record.file)
        return -1;
    // The length of a host file is found by moving to its end and back. The lock is held
    // throughout, so no read on another thread sees the moved position. The seeks also clear the
    // end-of-file mark that IsEndOfFile reads.
    const long at = std::ftell(record.file);
    std::fseek(record.file, 0, SEEK_END);
    const long length = std::ftell(record.file);
    std::fseek(record.file, at, SEEK_SET);
    return length;
}

bool CFileManager::IsEndOfFile(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return true;
    const COpenFile& record = *it->second;
    // For a host file this turns true after a read has tried to go past the end, not when the last
    // byte has just been read. Unknown or blank handles count as ended, so read loops stop.
    if (record.file)
        return std::feof(record.file) != 0;
    return !record.archive || record.archive->IsEndOfFile(record.entry);
}

// Read in chunks: the size an archive claims for an entry is not trusted with
// an allocation.
bool CFileManager::ReadWholeFile(const char* name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint32_t handle = 0;
    if (!Open(handle, name, "rb"))
        return false;
    std::vector<uint8_t> chunk(kChunk);
    // Read returns 0 at the end and on failure alike, so the record's readFailed has to tell them
    // apart afterwards.
    while (const uint32_t n = Read(handle, chunk.data(), kChunk))
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    const COpenFile* record = GetOpenFile(handle);
    // Must be read before Close, which deletes the record. When this is false, bytes holds the
    // part that was read.
    const bool whole = record && !record->readFailed;
    Close(handle);
    return whole;
}

// ---- loose paths and streams ----

bool CFileManager::GetRealPath(std::string& path, const char* name)
{
    path.clear();
    if (!name)
        return false;
    // Opens and closes each candidate to see that it can be read. The path is set as soon as a
    // candidate resolves, so the return value, not the path, tells whether the search succeeded.
    const LooseOpener probe = [&](const std::string& base, const std::string& relative, int) {
        const std::optional<std::string> resolved = Platform::ResolvePath(base, relative);
        if (resolved)
            path = *resolved;
        std::FILE* file = OpenHost(resolved, "r");
        if (file)
            std::fclose(file);
        return file != nullptr;
    };
    if (m_developerMode)
        return SearchLoose(m_root, "", name, -1, probe);
    CFileEntry found;
    if (!LookUp(Key(name, false), found))
        return false;
    // The patch is passed over where another place is ready, since its files lie in an archive and
    // have no path of their own.
    const uint8_t d = ChooseDisc(found, false);
    if (found.inBigFile)
        return false;
    if (d == kDiscHardDisk)
        return SearchLoose(m_root, "", name, -1, probe);
    FindDiscCallback callback;
    void* user;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Unlike NeedDrive, this does not ask for a disc whose drive is unknown, and it closes no
        // files.
        if (d >= kDiscCount || m_drives[d] == kDriveUnknown)
            return false;
        callback = m_findDisc;
        user = m_findDiscUser;
    }
    // The disc may have been taken out since its drive was learnt.
    if (!callback || !callback(d, user))
        return false;
    return SearchLoose(DiscBase(d), m_discFolder, name, d, probe);
}

// Opens a stream that belongs to the caller, to be given back through CloseStream. Names keep
// their '/' in the index key, so "a/b" and "a\b" are different files here, whereas Open treats
// them alike.
std::istream* CFileManager::OpenStream(const char* name, int mode)
{
    if (!name)
        return nullptr;
    const bool binary = mode & kStreamBinary;
    std::unique_ptr<std::istream> stream;
    const LooseOpener loose = [&](const std::string& base, const std::string& relative, int) {
        const std::optional<std::string> path = Platform::ResolvePath(base, relative);
        if (!path)
            return false;
        auto file = std::make_unique<std::ifstream>(*path, binary ? std::ios::in | std::ios::binary : std::ios::in);
        if (!file->is_open())
            return false;
        stream = std::move(file);
        return true;
    };
    const EntryOpener entry = [&](const std::shared_ptr<CBigFileManager>& archive, const std::string& entryName, int) {
        auto opened = std::make_unique<CEntryStream>();
        if (!opened->Open(archive, entryName, binary))
            return false;
        stream = std::move(opened);
        return true;
    };
    // Handle 0 is never handed out, so if a disc must be asked for, all files read from discs are
    // closed. The result is not needed: the stream stays null when no opener succeeded.
    Locate(name, false, 0, loose, entry);
    return stream.release();
}

bool CFileManager::CloseStream(std::istream* stream)
{
    if (!stream)
        return false;
    // The virtual destructor of std::istream closes the host file or the archive entry behind it.
    delete stream;
    return true;
}

// Returns to the state before a list was read; the root, the drive folders and the last read
// failure are kept. Numbering starts at 1 again, so a handle kept from before may later name
// another file.
void CFileManager::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_findDisc = nullptr;
    m_findDiscUser = nullptr;
    m_drives.fill(kDriveUnknown);
    m_nextHandle = 1;
    m_index.clear();
    // Closed before the archives are let go below, because the records point into them without
    // holding a share.
    for (auto& [number, record] : m_handles)
        CloseRecord(*record);
    m_handles.clear();
    for (auto& list : m_discBigFiles)
        list.clear();
    m_patch.reset();
    m_listVersion.reset();
}
