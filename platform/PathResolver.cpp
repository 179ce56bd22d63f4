#include "platform/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform {
namespace {

std::string FoldCase(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return folded;
}

// One folder's names by their folded form, when the folder last changed and
// when it was read.
struct Listing {
    timespec modified{};
    timespec read{};
    std::unordered_map<std::string, std::string> names;
};

class ListingCache {
public:
    // The spelling of name in the listing of folder read last, without asking
    // the disk; nullopt when the folder was never read or has no such name.
    std::optional<std::string> FindListed(const std::string& folder, std::string_view name)
    {
        std::lock_guard lock(m_mutex);
        const auto listing = m_listings.find(folder);
        if (listing == m_listings.end())
            return std::nullopt;
        const auto found = listing->second.names.find(FoldCase(name));
        if (found == listing->second.names.end())
            return std::nullopt;
        return found->second;
    }

    // The on-disk spelling of name in folder, or nullopt when it has none.
    std::optional<std::string> Find(const std::string& folder, std::string_view name)
    {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::nullopt;
        std::lock_guard lock(m_mutex);
        Listing& listing = m_listings[folder];
        if (!SameTime(listing.modified, info.st_mtim) || listing.names.empty())
            Read(folder, info.st_mtim, listing);
        auto found = listing.names.find(FoldCase(name));
        if (found == listing.names.end() && MayHideAChange(listing)) {
            // A change within the clock's granularity may not show in the time.
            Read(folder, info.st_mtim, listing);
            found = listing.names.find(FoldCase(name));
        }
        if (found == listing.names.end())
            return std::nullopt;
        return found->second;
    }

private:
    static bool SameTime(const timespec& a, const timespec& b)
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }

    // A change made after the listing was read gets a later time than the
    // one read with it, unless the listing was read within the time's
    // granularity after that: up to 2 s on file systems that keep whole
    // seconds, a clock tick (well under kFineWindowNs) on the others.
    static bool MayHideAChange(const Listing& listing)
    {
        constexpr int64_t kNs = 1000000000, kFineWindowNs = 100000000, kCoarseWindowNs = 2 * kNs;
        const int64_t window = listing.modified.tv_nsec != 0 ? kFineWindowNs : kCoarseWindowNs;
        const int64_t readAfter = (int64_t(listing.read.tv_sec) - int64_t(listing.modified.tv_sec)) * kNs +
                                  (int64_t(listing.read.tv_nsec) - int64_t(listing.modified.tv_nsec));
        return readAfter < window;
    }

    static void Read(const std::string& folder, const timespec& modified, Listing& listing)
    {
        listing.modified = modified;
        clock_gettime(CLOCK_REALTIME, &listing.read);
        listing.names.clear();
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                listing.names.emplace(FoldCase(name), name);  // the first spelling read wins
        }
        closedir(dir);
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
};

ListingCache& Cache()
{
    static ListingCache* cache = new ListingCache;  // outlives every static caller
    return *cache;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The components of name below root, ".." applied; nullopt when they climb out.
std::optional<std::vector<std::string_view>> Components(std::string_view name)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// An absolute name is accepted only when it names something under root.
std::optional<std::string_view> RelativeToRoot(const std::string& root, std::string_view name)
{
    if (name.size() >= 2 && name[1] == ':')
        return std::nullopt;
    if (name.empty() || !IsSeparator(name.front()))
        return name;
    std::string_view base = root;
    while (!base.empty() && IsSeparator(base.back()))
        base.remove_suffix(1);
    if (name.substr(0, base.size()) != base || (name.size() > base.size() && !IsSeparator(name[base.size()])))
        return std::nullopt;
    return name.substr(base.size());
}

// Appends parts to path in the spelling lookup gives; once a component is not
// found, the rest are kept as given. True when every component was found.
bool SpellFromListings(std::string& path, const std::vector<std::string_view>& parts,
                       std::optional<std::string> (ListingCache::*lookup)(const std::string&, std::string_view))
{
    bool found = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::optional<std::string> spelling;
        if (found)
            spelling = (Cache().*lookup)(path.empty() ? std::string(".") : path, parts[i]);
        found = spelling.has_value();
        path += found ? *spelling : std::string(parts[i]);
        if (i + 1 < parts.size())
            path += '/';
    }
    return found;
}

}  // namespace

std::optional<std::string> ResolvePath(const std::string& root, std::string_view name)
{
    const std::optional<std::string_view> relative = RelativeToRoot(root, name);
    if (!relative)
        return std::nullopt;
    const auto parts = Components(*relative);
    if (!parts)
        return std::nullopt;
    if (parts->empty())
        return root;

    std::string path = root;
    if (!path.empty() && !IsSeparator(path.back()))
        path += '/';
    const size_t rootLength = path.size();
    for (std::string_view part : *parts)
        (path += part) += '/';
    path.pop_back();
    if (Exists(path))
        return path;

    // Some component differs in case, or is missing. The listings read before
    // usually know the spelling; when they give a path that does not exist
    // (a folder changed since), each folder is checked against the disk.
    path.resize(rootLength);
    if (SpellFromListings(path, *parts, &ListingCache::FindListed) && Exists(path))
        return path;
    path.resize(rootLength);
    SpellFromListings(path, *parts, &ListingCache::Find);
    return path;
}

}  // namespace Platform
