/*
 * Checks who owns the core that GetCore hands out. SetInstance takes a core over and deletes the
 * one it replaces, while constructing or destroying a core only clears the installed pointer,
 * after which GetCore makes a new one.
 */
#include "tests/core/CoreFixture.h"

namespace {

class CountedCore : public CCore {
public:
    CountedCore(const std::string& path, int& deletions) : CCore(path), m_deletions(deletions) {}
    ~CountedCore() override { ++m_deletions; }

private:
    int& m_deletions;
};

TEST_F(CoreTest, GetCoreMakesAPlainCoreWhenNoneIsInstalled)
{
    CCore::SetInstance(nullptr);
    CCore* first = GetCore();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetCore(), first);
    EXPECT_EQ(CCore::GetInstance(), first);
}

TEST_F(CoreTest, SetInstanceDeletesTheInstalledCore)
{
    int deletions = 0;
    CCore* first = new CountedCore(ExecutablePath(), deletions);
    // Made before the first is installed: constructing it later would forget the first, and
    // SetInstance would have nothing to delete.
    CCore* second = new CCore(ExecutablePath());
    CCore::SetInstance(first);
    CCore::SetInstance(second);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(GetCore(), second);
}

TEST_F(CoreTest, ConstructingACoreForgetsTheInstalledOneWithoutDeletingIt)
{
    int deletions = 0;
    // Lives on the stack, so it must be forgotten, never deleted.
    CountedCore installed(ExecutablePath(), deletions);
    CCore::SetInstance(&installed);
    CCore other(ExecutablePath());
    CCore* made = GetCore();
    EXPECT_NE(made, &installed);
    EXPECT_NE(made, &other);
    EXPECT_EQ(deletions, 0);
}

TEST_F(CoreTest, ADeletedCoreIsNotLeftInstalled)
{
    CCore* core = new CCore(ExecutablePath());
    CCore::SetInstance(core);
    delete core;
    CCore* made = GetCore();
    EXPECT_NE(made, nullptr);
    EXPECT_TRUE(made->GetConfigPath().size() > 0);
}

}  // namespace
