#pragma once
#include "files/bigfile/BigFileManager.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What a handle of the file manager refers to: a loose file (file set) or an
// entry of an archive (archive and entry set); both empty once closed by
// CloseOtherFiles.
struct COpenFile {
    CBigFileManager* archive = nullptr;
    int entry = -1;
    std::FILE* file = nullptr;
    int disc = -1;  // the install disc it is read from, -1 for the hard disk
    std::string name;  // the entry's name in its archive
    bool readFailed = false;
};

// Where a data file may be found: disc bytes 0..2 (install discs), 254 (the
// patch archive), 255 (the hard disk), in the order the install list gave them.
struct CFileEntry {
    uint8_t inBigFile = 0;
    std::vector<uint8_t> discs;
};

// An archive of an install disc: copied to the hard disk or left on the disc;
// opened on first use.
struct CDiscBigFile {
    uint32_t installed = 0;
    std::shared_ptr<CBigFileManager> archive;
    uint8_t drive = 255;  // the drive an archive left on its disc was opened from
};

// Asks for install disc (0..2) to be put in a drive; answers true once it is
// and SetDiscDrive has recorded the drive, false when the user gave up.
using FindDiscCallback = bool (*)(int disc, void* user);

// Stream open modes, numbered as the engine's callers pass them.
constexpr int kStreamInput = 0x01;
constexpr int kStreamBinary = 0x20;

// The engine's one way to its data files. Names are Windows-style relative
// names ("Scp\Global.scp", any case); the install list says whether each lies
// loose or in an archive, and where: the hard disk under the root, an install
// disc, or the patch archive. In developer mode loose files are searched under
// the root instead. Every name is mapped under a root folder and can never
// leave it. The handle table may be used from any thread.
class CFileManager {
public:
    static constexpr uint8_t kDiscPatch = 254;
    static constexpr uint8_t kDiscHardDisk = 255;
    static constexpr int kDiscCount = 3;
    static constexpr uint8_t kDriveUnknown = 255;
    static constexpr size_t kMaxStringLength = 65535;

    CFileManager();
    ~CFileManager();
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    // Set-up.
    void SetFindDiscCallback(FindDiscCallback callback, void* user);
    void SetDiscFolder(const char* name);
    void SetRootPath(const char* path);
    // disc 1..3; any other disc on the same drive forgets it.
    void SetDiscDrive(int disc, int drive);
    // The host folder that stands for drive (0 = A:). Discs are such folders.
    void SetDriveFolder(int drive, const std::string& folder);
    const std::string& GetDriveFolder(int drive) const;
    void SetDeveloperMode(bool on) { m_developerMode = on; }
    void SetQuality(int index) { m_quality = index; }
    void SetLanguage(int index) { m_language = index; }
    bool IsDeveloperMode() const { return m_developerMode; }
    const std::string& GetRootPath() const { return m_root; }
    const char* GetQualityDir() const;
    const char* GetLanguageDir() const;

    // The install list (see InstallList.h).
    bool ReadListFile(const char* name);
    // The statements of an open list, from its first line.
    bool ReadList(std::FILE* file);
    bool AddBigFile(const char* name, int disc, int installed);
    bool AddFile(const char* name, int disc, int inBigFile);
    // The version statement of the list read, if it had one.
    const std::optional<std::array<int, 3>>& GetListVersion() const { return m_listVersion; }
    // The index entry of a data file name (any case, either separator).
    std::optional<CFileEntry> FindEntry(const std::string& name) const;

    // Handles, from 1, never reused before Reset; 0 after a failed open.
    bool Open(uint32_t& handle, const char* name, const char* mode);
    void Close(uint32_t handle);
    // The record, valid until Close or Reset; null for an unknown handle.
    COpenFile* GetOpenFile(uint32_t handle);
    uint32_t Read(uint32_t handle, void* buffer, uint32_t size);
    // Which archive (and entry) an open or a read last failed on, for the
    // player; empty when none has.
    std::string GetLastReadFailure() const;
    // An int32 length (1..65,535) then the bytes, up to the first NUL. False
    // for a longer length or a file that ends early; empty for a length < 1
    // and (true) for an unknown handle.
    bool ReadString(uint32_t handle, std::string& text);
    int Write(uint32_t handle, const void* buffer, uint32_t size);
    bool PutChar(uint32_t handle, char c);
    // Loose files and entries alike: origin 0, 1, 2 as fseek.
    bool Seek(uint32_t handle, long offset, int origin);
    long Tell(uint32_t handle);
    long GetLength(uint32_t handle);
    bool IsEndOfFile(uint32_t handle);
    // The whole file, for loaders that parse in memory; false when it cannot
    // be opened or read to its end.
    bool ReadWholeFile(const char* name, std::vector<uint8_t>& bytes);

    // The host path of a loose data file (the movie player opens it itself).
    bool GetRealPath(std::string& path, const char* name);

    // Streams: an input stream over a loose file or an archive entry, freed
    // by CloseStream. mode: kStreamInput, kStreamBinary.
    std::istream* OpenStream(const char* name, int mode);
    bool CloseStream(std::istream* stream);

    void Reset();

private:
    using LooseOpener = std::function<bool(const std::string& base, const std::string& name, int disc)>;
    using EntryOpener =
        std::function<bool(const std::shared_ptr<CBigFileManager>& archive, const std::string& name, int disc)>;

    uint32_t NewHandle();
    void NoteArchiveFailure(const CBigFileManager& archive, const std::string& entry);
    void NoteReadFailure(const std::string& text);
    void ReleaseHandle(uint32_t handle);
    void CloseOtherFiles(uint32_t handle);
    bool NeedDrive(int disc, uint32_t handle);
    bool LookUp(const std::string& key, CFileEntry& entry) const;
    uint8_t ChooseDisc(const CFileEntry& entry, bool patchAllowed) const;
    std::vector<std::string> Candidates(const std::string& name) const;
    bool SearchLoose(const std::string& base, const std::string& prefix, const std::string& name, int disc,
                     const LooseOpener& open) const;
    // Null when the archive cannot be opened, which is logged and noted for
    // the player with its path.
    std::shared_ptr<CBigFileManager> OpenBigFile(const std::optional<std::string>& path);
    std::shared_ptr<CBigFileManager> PatchArchive();
    std::shared_ptr<CBigFileManager> DiscArchive(int disc, const std::string& name, uint32_t handle, bool& refused,
                                                 bool& onDisc);
    std::vector<std::string> ArchiveNames() const;
    std::string DiscBase(int disc) const;
    bool Locate(const char* name, bool slashesAsBackslashes, uint32_t handle, const LooseOpener& loose,
                const EntryOpener& entry);

    std::string m_root;
    std::string m_discFolder;
    std::map<std::string, CFileEntry> m_index;
    std::array<std::map<std::string, CDiscBigFile>, kDiscCount> m_discBigFiles;
    std::shared_ptr<CBigFileManager> m_patch;
    std::map<uint32_t, std::unique_ptr<COpenFile>> m_handles;
    std::array<uint8_t, kDiscCount> m_drives;
    std::map<int, std::string> m_driveFolders;
    FindDiscCallback m_findDisc = nullptr;
    void* m_findDiscUser = nullptr;
    uint32_t m_nextHandle = 1;
    bool m_developerMode = false;
    int m_quality = 2;
    int m_language = 0;
    std::optional<std::array<int, 3>> m_listVersion;
    mutable std::mutex m_lock;
    mutable std::mutex m_failureLock;
    std::string m_lastReadFailure;
};
