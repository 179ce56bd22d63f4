/*
 * Exercises the runtime class descriptors: ancestry, lookup by name hash, checked casts,
 * factories, member tables and dispatch tables, along with CRC-32 and reference counting. A small
 * hierarchy of test classes supplies real descriptors, while other tests build bare CClassInfo
 * chains by hand. Descriptors enter a process-wide registry when constructed, so the handmade ones
 * are static and carry names of their own to keep the tests apart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/Crc32.h"
#include "framework/ReferenceCountedObject.h"

namespace {

// Counts runs of the CTestTexture destructor, derived objects included. Textures in other tests
// raise it as well, so a test must set it to zero before relying on it.
int s_destroyed = 0;

class CTestTexture : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()
    ~CTestTexture() override { ++s_destroyed; }
};

// Has both constructors because Create() uses the default one and Create(64) the one taking a
// size.
class CTestPlainTexture : public CTestTexture {
    ONDREL_DECLARE_CLASS()
    CTestPlainTexture() = default;
    explicit CTestPlainTexture(uint32_t size_) : size(size_) {}
    uint32_t size = 0;
};

class CTestPalette : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()
};

// Only the CREATABLE form provides factories; Create on the other two classes returns null.
ONDREL_DEFINE_CLASS(CTestTexture, CReferenceCountedObject);
ONDREL_DEFINE_CREATABLE_CLASS(CTestPlainTexture, CTestTexture);
ONDREL_DEFINE_CLASS(CTestPalette, CReferenceCountedObject);

// A class has one descriptor, so the tests compare classes by these addresses.
const CClassInfo* const kObject = &CObject::StaticClass();
const CClassInfo* const kCounted = &CReferenceCountedObject::StaticClass();
const CClassInfo* const kTexture = &CTestTexture::StaticClass();
const CClassInfo* const kPlain = &CTestPlainTexture::StaticClass();
const CClassInfo* const kPalette = &CTestPalette::StaticClass();

TEST(Crc32, KnownValues)
{
    // The customary check value of CRC-32. Null gives 0 like the empty string, even when a length
    // comes with it.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(Crc32(nullptr), 0u);
    EXPECT_EQ(Crc32(nullptr, 5), 0u);
    EXPECT_EQ(Crc32("a"), 0xE8B7BE43u);
    EXPECT_NE(Crc32("CObject"), Crc32("cobject"));  // case counts
    EXPECT_EQ(kObject->NameHash(), Crc32("CObject"));
}

TEST(ClassInfo, IsDerivedFrom)
{
    struct Case {
        const CClassInfo* derived;
        const CClassInfo* base;
        bool expected;
    };
    // The relation is strict: a class is not derived from itself, and a null base answers false
    // instead of failing.
    const Case kCases[] = {
        {kPlain, kTexture, true},   {kPlain, kCounted, true},   {kPlain, kObject, true},
        {kPlain, kPlain, false},    {kPlain, nullptr, false},   {kTexture, kPlain, false},
        {kPlain, kPalette, false},  {kObject, kObject, false},  {kCounted, kObject, true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.derived->IsDerivedFrom(c.base), c.expected) << c.derived->Name() << " / "
                                                                 << (c.base ? c.base->Name() : "null");
}

TEST(ClassInfo, DescriptorsAreRegisteredByNameHash)
{
    EXPECT_EQ(CClassInfo::Find("CTestPlainTexture"), kPlain);
    EXPECT_EQ(CClassInfo::Find(Crc32("CReferenceCountedObject")), kCounted);
    EXPECT_EQ(CClassInfo::Find("CNoSuchClass"), nullptr);
    EXPECT_STREQ(kPlain->Name(), "CTestPlainTexture");
    EXPECT_EQ(kPlain->Parent(), kTexture);
    EXPECT_EQ(kPlain->ObjectSize(), sizeof(CTestPlainTexture));
}

TEST(ClassInfo, TheFirstOfTwoEqualHashesIsFound)
{
    // Two different names with the same CRC-32. The assertion secures the premise, as without a
    // collision the test would prove nothing.
    ASSERT_EQ(Crc32("plumless"), Crc32("buckeroo"));
    static const CClassInfo first(kObject, "plumless", 4, nullptr, nullptr);
    static const CClassInfo second(kObject, "buckeroo", 8, nullptr, nullptr);
    // Find compares hashes and not names, so asking for "buckeroo" returns the descriptor named
    // "plumless". The second one still works when reached directly.
    EXPECT_EQ(CClassInfo::Find("buckeroo"), &first);
    EXPECT_STREQ(second.Name(), "buckeroo");
    EXPECT_TRUE(second.IsDerivedFrom(kObject));
}

TEST(ClassInfo, CheckedDowncast)
{
    CTestPlainTexture texture;
    CObject* object = &texture;
    EXPECT_EQ(object->GetClass(), kPlain);
    // Unlike IsDerivedFrom, the cast accepts the object's own class as well as its ancestors.
    EXPECT_EQ(ClassCast<CTestPlainTexture>(object), &texture);
    EXPECT_EQ(ClassCast<CTestTexture>(object), &texture);
    EXPECT_EQ(ClassCast<CReferenceCountedObject>(object), &texture);
    EXPECT_EQ(ClassCast<CTestPalette>(object), nullptr);
    EXPECT_EQ(ClassCast<CTestPlainTexture>(static_cast<CObject*>(nullptr)), nullptr);
}

TEST(ClassInfo, Factories)
{
    // A new object has a count of zero and no holder, so the unique_ptr owns it. Mixing that with
    // AddRef and Release would destroy it twice.
    std::unique_ptr<CObject> made(kPlain->Create(64));
    auto* texture = ClassCast<CTestPlainTexture>(made.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->size, 64u);
    EXPECT_EQ(texture->ReferenceCount(), 0);
    made.reset(kPlain->Create());
    EXPECT_EQ(made->GetClass(), kPlain);
    EXPECT_EQ(kTexture->Create(), nullptr);
    EXPECT_EQ(kPalette->Create(1), nullptr);
}

TEST(ReferenceCountedObject, TheLastReleaseDestroysOnce)
{
    s_destroyed = 0;
    CTestPlainTexture* texture = new CTestPlainTexture();
    EXPECT_EQ(texture->ReferenceCount(), 0);
    texture->AddRef();
    texture->AddRef();
    texture->Release();
    EXPECT_EQ(s_destroyed, 0);
    EXPECT_EQ(texture->ReferenceCount(), 1);
    // Destruction comes with the step from 1 to 0, not with the count merely being 0, as it is
    // right after new.
    texture->Release();
    EXPECT_EQ(s_destroyed, 1);

    // Nobody referenced it: the count never destroys it.
    CTestPlainTexture* unheld = new CTestPlainTexture();
    EXPECT_EQ(s_destroyed, 1);
    delete unheld;
    EXPECT_EQ(s_destroyed, 2);
}

// The cast is unchecked, so it may be called only on a CTestPlainTexture. Here just its address is
// compared.
uint32_t SizeOf(const CObject& object) { return static_cast<const CTestPlainTexture&>(object).size; }
uint32_t Seven(const CObject&) { return 7; }
uint32_t Nine(const CObject&) { return 9; }

// A lookup starts in the class's own table and climbs to the parents, never down to derived
// classes. It returns the parent's own record and not a copy, so both lookups of "seven" give the
// same pointer.
TEST(ClassInfo, MembersAreFoundThroughTheParents)
{
    static CClassInfo base(kObject, "CMemberBase", 4, nullptr, nullptr);
    static CClassInfo derived(&base, "CMemberDerived", 4, nullptr, nullptr);
    base.AddMember("seven", CMemberRecord(Seven, 1, "seven", 2));
    base.AddMember("nine", CMemberRecord(Nine, 0, "nine", 0));
    derived.AddMember("size", CMemberRecord(SizeOf, 0, "size", 0));
    derived.AddMember("size", CMemberRecord(Seven, 0, "size", 0));  // the first entry stays

    EXPECT_EQ(derived.FindMember("seven"), base.FindMember("seven"));
    EXPECT_EQ(derived.FindMember("seven")->nameHash, Crc32("seven"));
    EXPECT_EQ(derived.FindMember("seven")->second, 1u);
    EXPECT_EQ(base.FindMember("size"), nullptr);
    EXPECT_EQ(derived.FindMember("size")->accessor, &SizeOf);
}

// An object whose class is the derived class of the member tables above.
class CMemberObject : public CObject {
public:
    explicit CMemberObject(const CClassInfo& info) : m_info(info) {}
    const CClassInfo* GetClass() const override { return &m_info; }

private:
    // A reference, so the descriptor must outlive the object; the tests pass static ones.
    const CClassInfo& m_info;
};

TEST(ClassInfo, MemberCallsAndIteration)
{
    static CClassInfo base(kObject, "CIterBase", 4, nullptr, nullptr);
    // Has no members, so that lookup and iteration must pass over an empty table between two
    // filled ones.
    static CClassInfo empty(&base, "CIterEmpty", 4, nullptr, nullptr);
    static CClassInfo derived(&empty, "CIterDerived", 4, nullptr, nullptr);
    base.AddMember("nine", CMemberRecord(Nine, 0, "nine", 0));
    base.AddMember("seven", CMemberRecord(Seven, 0, "seven", 0));
    derived.AddMember("also seven", CMemberRecord(Seven, 0, "also seven", 0));
    const CMemberObject object(derived);

    EXPECT_EQ(CClassInfo::CallMember(object, "nine"), 9u);
    // An unknown name gives 0, which a caller cannot tell from an accessor that returned 0.
    EXPECT_EQ(CClassInfo::CallMember(object, "missing"), 0u);
    EXPECT_STREQ(CClassInfo::FindMemberByValue(object, 7)->name, "also seven");  // nearest class first
    EXPECT_EQ(CClassInfo::FindMemberByValue(object, 8), nullptr);

    std::vector<std::string> names;
    // A default-constructed iterator serves as the end.
    for (CClassInfo::CMemberIterator it(object); it != CClassInfo::CMemberIterator(); ++it)
        names.push_back((*it).name);
    // The derived class's members, then the base's in key (hash) order.
    const bool nineFirst = Crc32("nine") < Crc32("seven");
    const std::vector<std::string> expected = {"also seven", nineFirst ? "nine" : "seven",
                                               nineFirst ? "seven" : "nine"};
    EXPECT_EQ(names, expected);
    // CObject's descriptor has no members, so the iterator starts out equal to the end.
    const CMemberObject bare(*kObject);
    EXPECT_TRUE(CClassInfo::CMemberIterator(bare) == CClassInfo::CMemberIterator());
}

// A lookup first seeks the exact other class in the tables of this class and all its parents, and
// only then tries the other class's parent. For bottom against bottom, the 10 in top's distant
// table therefore wins over the 20 that bottom's own table holds for middle. Middle against middle
// finds nothing, because bottom's table is below it and is not searched.
TEST(ClassInfo, DispatchPrefersTheOtherClassItself)
{
    static CClassInfo top(kObject, "CDispatchTop", 4, nullptr, nullptr);
    static CClassInfo middle(&top, "CDispatchMiddle", 4, nullptr, nullptr);
    static CClassInfo bottom(&middle, "CDispatchBottom", 4, nullptr, nullptr);
    constexpr uint32_t kId = 5;
    EXPECT_EQ(bottom.SetDispatch(kId, &middle, 20), 20u);  // new key: the new value
    EXPECT_EQ(top.SetDispatch(kId, &bottom, 10), 10u);
    // bottom's own table has an entry for bottom's parent, top's one for bottom itself.
    EXPECT_EQ(bottom.LookupDispatch(kId, &bottom), 10u);
    EXPECT_EQ(bottom.LookupDispatch(kId, &middle), 20u);
    EXPECT_EQ(middle.LookupDispatch(kId, &middle), 0u);
    EXPECT_EQ(bottom.LookupDispatch(kId + 1, &bottom), 0u);
    EXPECT_EQ(bottom.SetDispatch(kId, &middle, 30), 20u);  // replaced: the old value
    EXPECT_EQ(bottom.LookupDispatch(kId, &middle), 30u);
}

TEST(ClassInfo, DispatchAnswersFollowParentChanges)
{
    static CClassInfo parent(kObject, "CCacheParent", 4, nullptr, nullptr);
    static CClassInfo child(&parent, "CCacheChild", 4, nullptr, nullptr);
    // Leaves a remembered "nothing found" in the child. Setting an entry in the parent must make
    // that answer invalid, or the second lookup would still give 0.
    EXPECT_EQ(child.LookupDispatch(1, kObject), 0u);  // cached
    parent.SetDispatch(1, kObject, 44);
    EXPECT_EQ(child.LookupDispatch(1, kObject), 44u);
}

TEST(ClassInfo, NameTable)
{
    // A repeated name keeps the latest number, and a null name is accepted without disturbing the
    // table.
    CClassInfo::RecordName(1, "first");
    CClassInfo::RecordName(2, "first");
    CClassInfo::RecordName(3, nullptr);
    EXPECT_EQ(CClassInfo::NameTable().at("first"), 2u);
}

}  // namespace
