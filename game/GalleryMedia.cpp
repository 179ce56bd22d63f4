/*
 * Reads gallery entries from text lines and keeps the list file that stores them. Reading and
 * adding share ReadBytes, which limits the size, and SplitLines, which cuts the lines; Read then
 * turns one line into an entry. Adding rewrites the whole list and leaves it alone when the line
 * is already there.
 */
#include "game/GalleryMedia.h"

#include "framework/Log.h"
#include "game/WordArguments.h"
#include "platform/FileWrite.h"

#include <strings.h>

#include <algorithm>
#include <fstream>

// The position in the table is the kind, compared without case; an unknown word counts as a
// picture.
int32_t GalleryMedia::KindOf(const std::string& word)
{
    static constexpr const char* kWords[] = {"Picture", "Video", "Sound", "Bd"};
    for (int32_t kind = 0; kind < int32_t(std::size(kWords)); ++kind)
        if (strcasecmp(word.c_str(), kWords[kind]) == 0)
            return kind;
    return kPicture;
}

// The line's length is checked before it is split, then each file name's. A line without a kind
// word is dropped with no message.
std::optional<GalleryMedia> GalleryMedia::Read(const std::string& line)
{
    if (line.size() > kLongestLine) {
        LogMessage("Erreur( CGalleryInterface \\ AddMedia ) : ligne trop longue (%zu caractères) !\n", line.size());
        return std::nullopt;
    }
    const WordArguments::MediaLine words = WordArguments::Media(line);
    if (words.kind.empty())
        return std::nullopt;
    if (words.file.size() > kLongestField || words.picture.size() > kLongestField) {
        LogMessage("Erreur( CGalleryInterface \\ AddMedia ) : nom de fichier trop long : %s\n", line.c_str());
        return std::nullopt;
    }
    return GalleryMedia{KindOf(words.kind), words.file, words.picture, words.value};
}

// Blank lines are kept, but a final line end adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> GalleryMedia::SplitLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return lines;
}

namespace {

std::optional<std::string> ReadBytes(const std::string& path, const char* operation)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte beyond the limit is requested, so an oversized file shows itself without being read
    // whole.
    std::string bytes(GalleryMedia::kLargestList + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // Reaching the end early is normal here and sets other flags; only a real read error sets bad.
    if (in.bad())
        return std::nullopt;
    bytes.resize(size_t(in.gcount()));
    if (bytes.size() > GalleryMedia::kLargestList) {
        LogMessage("Erreur( %s ) : liste des médias trop grande : %s\n", operation, path.c_str());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<std::vector<std::string>> GalleryMedia::ReadList(const std::string& path)
{
    const std::optional<std::string> bytes = ReadBytes(path, "CGalleryInterface \\ LoadMediaList");
    if (!bytes)
        return std::nullopt;
    return SplitLines(*bytes);
}

bool GalleryMedia::AddToList(const std::string& path, const std::string& line)
{
    // A line break inside the text would become two entries when read back.
    if (line.empty() || line.find_first_of("\r\n") != std::string::npos) {
        LogMessage("Erreur( CAdventureCore \\ AddGalleryMedia ) : ligne refusée : %s\n", line.c_str());
        return false;
    }
    std::string bytes;
    // A missing file starts a new list, but one that exists and cannot be read stops the addition:
    // writing would replace all its entries with this one.
    if (Platform::FileExists(path)) {
        std::optional<std::string> old = ReadBytes(path, "CAdventureCore \\ AddGalleryMedia");
        if (!old) {
            LogMessage("Erreur( CAdventureCore \\ AddGalleryMedia ) : lecture impossible : %s\n", path.c_str());
            return false;
        }
        bytes = std::move(*old);
    }
    const std::vector<std::string> lines = SplitLines(bytes);
    // The comparison is exact, case included, and a line already listed counts as success.
    if (std::find(lines.begin(), lines.end(), line) != lines.end())
        return true;
    // A last line without its line end keeps it: the new line starts a line.
    if (!bytes.empty() && bytes.back() != '\n')
        bytes += '\n';
    bytes += line;
    bytes += '\n';
    if (!Platform::WriteFileReplacing(path, bytes)) {
        LogMessage("Erreur( CAdventureCore \\ AddGalleryMedia ) : écriture impossible : %s\n", path.c_str());
        return false;
    }
    return true;
}
