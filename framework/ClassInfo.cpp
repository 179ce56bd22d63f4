/*
 * Keeps the class descriptors findable by name hash and answers questions about them by walking
 * their parent links. Each descriptor registers itself on construction, and the text forms of the
 * lookups hash the name and defer to the hash forms. Members are searched along one parent chain,
 * dispatch entries along two. Each descriptor caches its last dispatch answer, which holds only
 * while the shared generation counter stays unchanged.
 */
#include "framework/ClassInfo.h"

#include "framework/Crc32.h"
#include "framework/Object.h"

namespace {

// Built by the first descriptor, so it outlives every descriptor.
std::map<uint32_t, const CClassInfo*>& Registry()
{
    static std::map<uint32_t, const CClassInfo*> registry;
    return registry;
}

std::map<std::string, uint32_t>& Names()
{
    static std::map<std::string, uint32_t> names;
    return names;
}

// Any change to any dispatch table makes every cached answer stale: a class
// inherits the entries of its parents.
uint64_t s_dispatchGeneration = 1;

}  // namespace

CMemberRecord::CMemberRecord(CMemberAccessor accessor_, uint32_t second_, const char* name_, uint32_t fourth_)
    : accessor(accessor_), second(second_), name(name_), fourth(fourth_), nameHash(Crc32(name_))
{
}

CClassInfo::CClassInfo(const CClassInfo* parent, const char* name, uint32_t objectSize, CCreateFunction create,
                       CCreateFromArgumentFunction createFromArgument)
    : m_nameHash(Crc32(name)),
      m_objectSize(objectSize),
      m_name(name),
      m_create(create),
      m_createFromArgument(createFromArgument),
      m_parent(parent)
{
    // emplace leaves an existing entry alone, so a second class with the same hash is built but
    // Find does not return it.
    Registry().emplace(m_nameHash, this);
}

CObject* CClassInfo::Create() const { return m_create ? m_create() : nullptr; }

CObject* CClassInfo::Create(uint32_t argument) const
{
    return m_createFromArgument ? m_createFromArgument(argument) : nullptr;
}

bool CClassInfo::IsDerivedFrom(const CClassInfo* other) const
{
    if (!other)
        return false;
    // Starting at the parent is what makes a class not derived from itself.
    for (const CClassInfo* c = m_parent; c; c = c->m_parent)
        if (c == other)
            return true;
    return false;
}

const CClassInfo* CClassInfo::Find(uint32_t nameHash)
{
    const auto found = Registry().find(nameHash);
    return found == Registry().end() ? nullptr : found->second;
}

const CClassInfo* CClassInfo::Find(const char* name) { return Find(Crc32(name)); }

// The key comes from the name argument, not from record.nameHash; the two agree only when both
// were given the same text.
void CClassInfo::AddMember(const char* name, const CMemberRecord& record) { m_members.emplace(Crc32(name), record); }

const CMemberRecord* CClassInfo::FindMember(uint32_t nameHash) const
{
    for (const CClassInfo* c = this; c; c = c->m_parent) {
        const auto found = c->m_members.find(nameHash);
        if (found != c->m_members.end())
            return &found->second;
    }
    return nullptr;
}

const CMemberRecord* CClassInfo::FindMember(const char* name) const { return FindMember(Crc32(name)); }

uint32_t CClassInfo::CallMember(const CObject& object, uint32_t nameHash)
{
    const CMemberRecord* member = object.GetClass()->FindMember(nameHash);
    return member ? member->accessor(object) : 0;
}

uint32_t CClassInfo::CallMember(const CObject& object, const char* name) { return CallMember(object, Crc32(name)); }

// Calls the accessors on the object until one matches. Unlike FindMember, it also reaches a
// parent's member that a nearer class hides under the same name.
const CMemberRecord* CClassInfo::FindMemberByValue(const CObject& object, uint32_t value)
{
    for (const CClassInfo* c = object.GetClass(); c; c = c->m_parent)
        for (const auto& [hash, member] : c->m_members)
            if (member.accessor(object) == value)
                return &member;
    return nullptr;
}

CClassInfo::CMemberIterator::CMemberIterator(const CObject& object) : m_class(object.GetClass())
{
    m_position = m_class->m_members.begin();
    SkipEmptyClasses();
}

CClassInfo::CMemberIterator& CClassInfo::CMemberIterator::operator++()
{
    ++m_position;
    SkipEmptyClasses();
    return *this;
}

// Moves on to the next class with members left; past the last class the
// iterator is at its end.
void CClassInfo::CMemberIterator::SkipEmptyClasses()
{
    // A null m_class is the end state, and a loop is needed because several classes in a row may
    // have no members.
    while (m_class && m_position == m_class->m_members.end()) {
        m_class = m_class->m_parent;
        if (m_class)
            m_position = m_class->m_members.begin();
    }
}

bool CClassInfo::CMemberIterator::operator==(const CMemberIterator& other) const
{
    // The end is settled first, because positions may be compared only within the same map, and an
    // ended or default iterator has no class to compare.
    if (!m_class || !other.m_class)
        return !m_class && !other.m_class;
    return m_class == other.m_class && m_position == other.m_position;
}

uint32_t CClassInfo::SetDispatch(uint32_t id, const CClassInfo* other, uint32_t value)
{
    // try_emplace does not overwrite, so the old value can still be read. Setting 5 under a new
    // key returns 5; setting 7 there next also returns 5, the value replaced.
    const auto [entry, inserted] = m_dispatch.try_emplace({id, other}, value);
    const uint32_t previous = entry->second;
    entry->second = value;
    ++s_dispatchGeneration;
    // The raised generation forces a fresh search, which leaves the answer for this key in the
    // cache.
    LookupDispatch(id, other);
    return inserted ? value : previous;
}

uint32_t CClassInfo::LookupDispatch(uint32_t id, const CClassInfo* other) const
{
    DispatchCache& cache = m_dispatchCache;
    // The counter starts at 1 and a new cache at generation 0, so an unfilled cache cannot match,
    // even for id 0 and a null other.
    if (cache.generation == s_dispatchGeneration && cache.id == id && cache.other == other)
        return cache.result;
    cache = {id, other, SearchDispatch(id, other), s_dispatchGeneration};
    return cache.result;
}

uint32_t CClassInfo::SearchDispatch(uint32_t id, const CClassInfo* other) const
{
    // A closer match on other outranks a closer match on this class. With B derived from A, a
    // lookup on B for other B takes A's entry for (id, B) before B's own entry for (id, A). A null
    // other finds nothing.
    for (const CClassInfo* o = other; o; o = o->m_parent)
        for (const CClassInfo* c = this; c; c = c->m_parent) {
            const auto found = c->m_dispatch.find({id, o});
            if (found != c->m_dispatch.end())
                return found->second;
        }
    return 0;
}

void CClassInfo::RecordName(uint32_t value, const char* name)
{
    // A std::string key cannot be built from a null pointer.
    if (name)
        Names()[name] = value;
}

const std::map<std::string, uint32_t>& CClassInfo::NameTable() { return Names(); }
