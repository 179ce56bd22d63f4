#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CObject;

using CCreateFunction = CObject* (*)();
using CCreateFromArgumentFunction = CObject* (*)(uint32_t);
using CMemberAccessor = uint32_t (*)(const CObject&);

// A named member of a class: an accessor and three values kept for its users.
struct CMemberRecord {
    CMemberRecord(CMemberAccessor accessor_, uint32_t second_, const char* name_, uint32_t fourth_);

    CMemberAccessor accessor;
    uint32_t second;
    const char* name;
    uint32_t fourth;
    uint32_t nameHash;
};

// The run-time descriptor of a class: its name, the CRC-32 of the name, its
// parent and factories. Each registers itself under its name hash when built;
// the first one registered under a hash stays findable by it.
class CClassInfo {
public:
    CClassInfo(const CClassInfo* parent, const char* name, uint32_t objectSize, CCreateFunction create,
               CCreateFromArgumentFunction createFromArgument);
    CClassInfo(const CClassInfo&) = delete;
    CClassInfo& operator=(const CClassInfo&) = delete;

    const char* Name() const { return m_name; }
    uint32_t NameHash() const { return m_nameHash; }
    uint32_t ObjectSize() const { return m_objectSize; }
    const CClassInfo* Parent() const { return m_parent; }
    // A new instance, or null when the class has no such factory.
    CObject* Create() const;
    CObject* Create(uint32_t argument) const;

    // True when other lies on the chain of parents; a class is not derived
    // from itself.
    bool IsDerivedFrom(const CClassInfo* other) const;

    static const CClassInfo* Find(uint32_t nameHash);
    static const CClassInfo* Find(const char* name);

    // The first member entered under a name stays.
    void AddMember(const char* name, const CMemberRecord& record);
    // Looks in this class, then in each parent, nearest first.
    const CMemberRecord* FindMember(uint32_t nameHash) const;
    const CMemberRecord* FindMember(const char* name) const;
    // The member's value for the object, or 0 when its class has no such member.
    static uint32_t CallMember(const CObject& object, uint32_t nameHash);
    static uint32_t CallMember(const CObject& object, const char* name);
    // The first member, in the class's then each parent's key order, whose
    // value for the object is value.
    static const CMemberRecord* FindMemberByValue(const CObject& object, uint32_t value);

    // Walks the members of an object's class in key order, then its parents'.
    class CMemberIterator {
    public:
        CMemberIterator() = default;
        explicit CMemberIterator(const CObject& object);
        const CMemberRecord& operator*() const { return m_position->second; }
        CMemberIterator& operator++();
        bool operator==(const CMemberIterator& other) const;

    private:
        void SkipEmptyClasses();

        const CClassInfo* m_class = nullptr;
        std::map<uint32_t, CMemberRecord>::const_iterator m_position;
    };

    // Enters value under (id, other) in this class's table; returns the value
    // it replaced, or value when the key is new.
    uint32_t SetDispatch(uint32_t id, const CClassInfo* other, uint32_t value);
    // The entry for (id, other) nearest to both classes: other's chain is
    // searched outermost, each step trying this class and then its parents.
    // 0 when there is none.
    uint32_t LookupDispatch(uint32_t id, const CClassInfo* other) const;

    // The process-wide table of named values; a later value replaces an earlier one.
    static void RecordName(uint32_t value, const char* name);
    static const std::map<std::string, uint32_t>& NameTable();

private:
    uint32_t SearchDispatch(uint32_t id, const CClassInfo* other) const;

    uint32_t m_nameHash;
    uint32_t m_objectSize;
    const char* m_name;
    CCreateFunction m_create;
    CCreateFromArgumentFunction m_createFromArgument;
    const CClassInfo* m_parent;
    std::map<std::pair<uint32_t, const CClassInfo*>, uint32_t> m_dispatch;
    struct DispatchCache {
        uint32_t id = 0;
        const CClassInfo* other = nullptr;
        uint32_t result = 0;
        uint64_t generation = 0;
    };
    mutable DispatchCache m_dispatchCache;
    std::map<uint32_t, CMemberRecord> m_members;
};

// In the body of every registered class below CObject; leaves the access public.
#define ONDREL_DECLARE_CLASS()                                              \
public:                                                                     \
    static CClassInfo& StaticClass();                                       \
    const CClassInfo* GetClass() const override { return &StaticClass(); }

// In the class's source: builds its descriptor once, parent first, and
// registers it during static initialisation.
#define ONDREL_DEFINE_CLASS_WITH(Class, Parent, create, createFromArgument)                              \
    CClassInfo& Class::StaticClass()                                                                     \
    {                                                                                                    \
        static CClassInfo info(&Parent::StaticClass(), #Class, sizeof(Class), create, createFromArgument); \
        return info;                                                                                     \
    }                                                                                                    \
    [[maybe_unused]] static const CClassInfo& s_register##Class = Class::StaticClass()

#define ONDREL_DEFINE_CLASS(Class, Parent) ONDREL_DEFINE_CLASS_WITH(Class, Parent, nullptr, nullptr)

// The same for a class whose instances the descriptor can create, by its
// default constructor and by its constructor taking one 32-bit argument.
#define ONDREL_DEFINE_CREATABLE_CLASS(Class, Parent)                                 \
    ONDREL_DEFINE_CLASS_WITH(                                                        \
        Class, Parent, []() -> CObject* { return new Class(); },                     \
        [](uint32_t argument) -> CObject* { return new Class(argument); })
