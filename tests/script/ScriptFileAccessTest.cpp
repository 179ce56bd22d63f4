/*
 * Runs small Lua chunks against the file functions that OpenLua40Library installs and compares
 * their results with what is on disk. Each test gets a fresh temporary folder holding
 * Save/Notes.txt and a new Lua state whose root is that folder. The chunks leave their result in
 * the global r, which Run turns into text.
 */
#include "script/Lua40Library.h"
#include "script/LuaErrorHook.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The io names of the scripts' dialect reach files under the data folder only.
class ScriptFileAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = folder.Path().string() + "/";
        std::filesystem::create_directories(folder.Path() / "Save");
        std::ofstream(folder.Path() / "Save" / "Notes.txt") << "hello\n";
        L = luaL_newstate();
        ASSERT_TRUE(OpenLua40Library(L, &reader, root));
    }
    void TearDown() override { lua_close(L); }

    std::string Run(const std::string& text)
    {
        EXPECT_EQ(LuaDoString(L, text.c_str()), kLuaOk) << text;
        lua_getglobal(L, "r");
        // Numbers also count as strings for lua_isstring. Other values give their type name, so a
        // refused call that leaves nil reads "nil". The text is copied before the pop, after which
        // Lua may free it.
        const std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
        lua_pop(L, 1);
        return value;
    }

    CTemporaryFolder folder;
    std::string root;
    // Always reports failure, so the contents the tests read can only come from the folder on
    // disk.
    ScriptFileReader reader = [](const std::string&, std::string&) { return false; };
    lua_State* L = nullptr;
};

TEST_F(ScriptFileAccess, DataNamesAreFoundWhateverTheirCase)
{
    EXPECT_EQ(Run("readfrom('save\\\\NOTES.TXT') r = read() readfrom()"), "hello");
    EXPECT_EQ(Run("local h = openfile('SAVE/notes.txt', 'r') r = h:read('*l') closefile(h)"), "hello");
}

TEST_F(ScriptFileAccess, WritesLandUnderTheDataFolder)
{
    Run("writeto('Save\\\\out.txt') write('x') writeto()");
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Save" / "out.txt"));
    Run("r = rename('Save\\\\out.txt', 'Save\\\\moved.txt')");
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Save" / "moved.txt"));
    Run("remove('save\\\\moved.txt')");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Save" / "moved.txt"));
}

TEST_F(ScriptFileAccess, NamesOutsideTheDataFolderAreRefused)
{
    // The cases cover climbing out with either slash, absolute paths and a drive letter. For
    // rename the source is valid and only the target lies outside. The last two check that the
    // globals io and loadfile don't exist.
    const char* kCases[] = {
        "r = openfile('..\\\\..\\\\etc\\\\passwd', 'r')",
        "r = openfile('/etc/passwd', 'r')",
        "r = readfrom('C:\\\\Windows\\\\win.ini')",
        "r = writeto('../escaped.txt')",
        "r = remove('../../x')",
        "r = rename('Save/Notes.txt', '../stolen.txt')",
        "r = io",
        "r = loadfile",
    };
    for (const char* text : kCases)
        EXPECT_EQ(Run(text), "nil") << text;
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "escaped.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Save" / "Notes.txt"));
}

}  // namespace
