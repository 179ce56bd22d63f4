// Saved games as the scripts see them: the variable stream of saved tables,
// the save functions and the globals helpers.
#include "script/ScriptFunction.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/VariableStreamWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A memory file written through the C stream functions.
class CWrittenStream {
public:
    CWrittenStream() : m_file(open_memstream(&m_buffer, &m_size)) {}
    ~CWrittenStream()
    {
        // Closing comes before freeing because fclose still flushes into the buffer and may move
        // it. The buffer belongs to the caller once the stream is closed, hence the free.
        if (m_file)
            std::fclose(m_file);
        std::free(m_buffer);
    }
    std::FILE* File() const { return m_file; }
    std::string Bytes()
    {
        // The stream updates m_buffer and m_size only on a flush or a close, so without this the
        // string would be built from stale values. Passing the size keeps zero bytes inside the
        // records.
        std::fflush(m_file);
        return std::string(m_buffer, m_size);
    }

private:
    // The buffer and its size must stay declared ahead of m_file. Members are initialised in
    // declaration order, so these defaults are in place before open_memstream is given their
    // addresses and cannot overwrite what it stores there.
    char* m_buffer = nullptr;
    size_t m_size = 0;
    std::FILE* m_file;
};

// A plain Lua C function has no object to reach, so the stream travels through this global. SetUp
// points it at the current test's m_other, and it is valid only while that fixture lives.
std::FILE* g_otherStream = nullptr;

// Hands the script a stream that is not the one lent to it.
int PushOtherStream(lua_State* L)
{
    // Light userdata is a bare pointer: Lua neither owns the stream nor closes it.
    lua_pushlightuserdata(L, g_otherStream);
    return 1;
}

// Save and Load play the part of the game. They call the manager, which runs the script's global
// function of the same name with a stream lent for that one call, so a test has to define
// SaveGlobalArray or LoadGlobalArray in Lua beforehand.
class ScriptSavesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
        g_otherStream = m_other.File();
        lua_register(m_fixture.Lua(), "OtherStream", PushOtherStream);
    }

    std::string Run(const std::string& text)
    {
        m_fixture.ClearLog();
        m_fixture.Eval("r = nil");
        return m_fixture.Eval(text);
    }

    // The bytes the script's SaveGlobalArray writes for name.
    std::string Save(const char* name)
    {
        CWrittenStream stream;
        EXPECT_TRUE(m_fixture.Manager().SaveGlobalArray(stream.File(), name));
        return stream.Bytes();
    }

    // Runs the script's LoadGlobalArray over bytes; false when the stream
    // was found damaged. consumed: the bytes it read.
    bool Load(const std::string& bytes, long* consumed = nullptr)
    {
        // fmemopen wants a writable buffer, hence the copy, and some C libraries refuse a length
        // of zero. Empty input is therefore one placeholder byte, which is consumed below so that
        // the script's first read meets the end of the file.
        std::string copy = bytes.empty() ? std::string(1, '\0') : bytes;
        std::FILE* file = fmemopen(copy.data(), bytes.size() ? bytes.size() : 1, "rb");
        if (bytes.empty())
            std::fgetc(file);  // an empty stream: already at its end
        // A true result does not mean the data was good: it is expected even when the script
        // raises an error. Damage shows only in StreamFailed, which belongs to the manager and can
        // still be asked after the file is closed.
        EXPECT_TRUE(m_fixture.Manager().LoadGlobalArray(file));
        if (consumed)
            *consumed = std::ftell(file);
        std::fclose(file);
        return !m_fixture.Manager().StreamFailed();
    }

    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
    CWrittenStream m_other;
};

TEST_F(ScriptSavesTest, RecordsAreWrittenByteForByte)
{
    Run("function SaveGlobalArray(file, name)\n"
        "  WriteString(file, '') WriteNumber(file, 1) WriteTableHeader(file)\n"
        "  WriteString(file, name) WriteString(file, 'ab\\0cd') WriteNumber(file, -2.5)\n"
        "end");
    // A string is 's', a four-byte little-endian length and the text; a number is 'n' and a
    // four-byte float; a table header is a lone 't'. So 1 is 0x3F800000, stored as 00 00 80 3F,
    // and -2.5 is 0xC0200000. The text 'ab\0cd' is cut at its zero byte and saved with length 2.
    // The explicit sizes keep the literals from ending at their own zeros.
    const std::string expected = std::string("s\0\0\0\0", 5) + std::string("n\x00\x00\x80\x3F", 5) + "t" +
                                 std::string("s\x03\0\0\0VAR", 8) + std::string("s\x02\0\0\0ab", 7) +
                                 std::string("n\x00\x00\x20\xC0", 5);
    EXPECT_EQ(Save("VAR"), expected);
    EXPECT_FALSE(m_fixture.Manager().StreamFailed());
}

TEST_F(ScriptSavesTest, NumbersComeBackAsSinglePrecisionAndStringsWhole)
{
    // The loader stores what it reads in globals, so the checks can look at each value after the
    // call has ended. It must ask for the records in the order they were written, tag first and
    // then the value; a table header has no value to read.
    Run("function SaveGlobalArray(file, name)\n"
        "  WriteNumber(file, 0.1) WriteNumber(file, 16777217) WriteString(file, 'hello') WriteTableHeader(file)\n"
        "  WriteString(file, '')\n"
        "end\n"
        "function LoadGlobalArray(file)\n"
        "  k1 = ReadType(file) n1 = ReadNumber(file) k2 = ReadType(file) n2 = ReadNumber(file)\n"
        "  k3 = ReadType(file) s3 = ReadString(file) k4 = ReadType(file) k5 = ReadType(file) s5 = ReadString(file)\n"
        "end");
    const std::string bytes = Save("x");
    long consumed = 0;
    ASSERT_TRUE(Load(bytes, &consumed));
    // Two numbers of 5 bytes, 'hello' in 10, the header in 1 and the empty string in 5 make 26
    // bytes, and the reader must stop exactly there.
    EXPECT_EQ(consumed, long(bytes.size()));
    EXPECT_EQ(Run("r = k1 .. k2 .. k3 .. k4 .. k5"), "nnsts");
    // This is the float nearest to 0.1, written out in full. Comparing with plain 0.1 would fail,
    // because the value lost precision on its way through four bytes.
    EXPECT_EQ(Run("r = n1 == 0.100000001490116119384765625"), "true");
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it comes back one
    // lower.
    EXPECT_EQ(Run("r = n2"), "16777216");
    EXPECT_EQ(Run("r = s3"), "hello");
    EXPECT_EQ(Run("r = s5"), "");
}

// What a reader gets from damaged or foreign streams: it never reads past
// the end, never takes a foreign handle, and a long string leaves the next
// record in step.
TEST_F(ScriptSavesTest, DamagedStreamsAndForeignHandles)
{
    const std::string longText(5000, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        const char* reader;  // sets r
        const char* result;
        bool whole;          // the stream is not marked failed
        const char* log;     // a line the log holds, or ""
    };
    // In the first case ReadString returns 4095 of the 5000 characters and skips the other 905, so
    // the next tag read is the 'n' of the number 7. Bad lengths give an empty string and mark the
    // stream failed. A nil or foreign handle also gives empty values, but it is logged and leaves
    // the lent stream unmarked.
    const Case kCases[] = {
        {"5000-byte string", CVariableStreamWriter().String(longText).Number(7).Bytes(),
         "ReadType(file) local s = ReadString(file) r = strlen(s) .. ReadType(file) .. ReadNumber(file)", "4095n7", true, ""},
        {"negative length", CVariableStreamWriter().String(-1, "abc").Bytes(),
         "ReadType(file) r = '[' .. ReadString(file) .. ']'", "[]", false, ""},
        {"length past the end", CVariableStreamWriter().String(10, "abc").Bytes(),
         "ReadType(file) r = '[' .. ReadString(file) .. ']'", "[]", false, ""},
        {"end of file in the length", "\x02\x00", "r = '[' .. ReadString(file) .. ']'", "[]", false, ""},
        {"end of file in the number", "\x00\x00\x80", "r = ReadNumber(file)", "0", false, ""},
        {"end of file at the tag", "", "r = '[' .. ReadType(file) .. ']'", "[]", false, ""},
        {"text with a zero byte", CVariableStreamWriter().String(std::string("ab\0cd", 5)).Number(3).Bytes(),
         "ReadType(file) r = ReadString(file) .. ReadType(file)", "abn", true, ""},
        {"nil handle", "n", "r = '[' .. ReadType(nil) .. ']' .. ReadNumber(nil) .. ReadString(nil)", "[]0", true,
         "Erreur ( CScriptFunction \\ ReadType ) : fichier invalide !"},
        {"foreign handle", "n", "r = '[' .. ReadType(OtherStream()) .. ']'", "[]", true,
         "Erreur ( CScriptFunction \\ ReadType ) : fichier invalide !"},
    };
    for (const Case& c : kCases) {
        // The reader runs inside LoadGlobalArray because a handle is accepted only while the
        // manager is lending it. Defining the function is a separate step, so the log and r are
        // cleared again before the real call.
        Run(std::string("function LoadGlobalArray(file) ") + c.reader + " end");
        m_fixture.ClearLog();
        m_fixture.Eval("r = nil");
        const bool whole = Load(c.bytes);
        EXPECT_EQ(m_fixture.Global("r"), c.result) << c.what;
        EXPECT_EQ(whole, c.whole) << c.what;
        // Searching for an empty text succeeds at position 0, so cases without an expected line
        // pass whatever was logged.
        EXPECT_NE(m_fixture.Log().find(c.log), std::string::npos) << c.what << "\n" << m_fixture.Log();
        EXPECT_EQ(m_fixture.Log().find("LUA ERROR"), std::string::npos) << c.what << "\n" << m_fixture.Log();
    }
}

TEST_F(ScriptSavesTest, WritesGoOnlyToTheLentStreamAndOnlyDuringTheCall)
{
    // The two refused writes do not stop the script: WriteString after them still runs, and its
    // six bytes are all that the lent stream receives.
    Run("function SaveGlobalArray(file, name)\n"
        "  kept = file WriteNumber(OtherStream(), 1) WriteTableHeader(nil) WriteString(file, name)\n"
        "end");
    EXPECT_EQ(Save("a"), std::string("s\x01\0\0\0a", 6));
    // Save has already closed and freed the stream that kept points to. The functions must turn
    // the handle away without touching it, and ReadType then answers an empty string.
    Run("WriteNumber(kept, 1) WriteString(kept, 'late') r = ReadType(kept)");
    EXPECT_EQ(m_fixture.Global("r"), "");
    EXPECT_EQ(m_other.Bytes(), "");
    EXPECT_NE(m_fixture.Log().find("Erreur ( CScriptFunction \\ WriteNumber ) : fichier invalide !"),
              std::string::npos);
}

TEST_F(ScriptSavesTest, AFailingArrayScriptMarksTheStream)
{
    // Neither version of the function reads the byte, so the different outcomes come from the
    // script error alone.
    Run("function LoadGlobalArray(file) error('broken') end");
    EXPECT_FALSE(Load("n"));
    Run("function LoadGlobalArray(file) end");
    EXPECT_TRUE(Load("n")) << "the next call starts whole";
}

TEST_F(ScriptSavesTest, TheSampleScriptSavesAndLoadsNestedTables)
{
    m_fixture.Eval(SaveArraysScript());
    // The table mixes what can be saved with what cannot: nested tables, a number key too large
    // for a float, true and false, a function, and a reference back to T that would make a plain
    // recursive writer run forever.
    Run("T = {10, 'two', 0.5; name = 'gate', inner = {x = 1, deeper = {'a', 'b'}}, [16777217] = 'big',"
        "  flag = (1 == 1), off = (1 == 2), f = function() end}\n"
        "T.inner.back = T");
    const std::string bytes = Save("T");
    // Loading has to replace the global, not merge into it, so this field must be gone afterwards.
    Run("T = {stale = 1}");
    long consumed = 0;
    ASSERT_TRUE(Load(bytes, &consumed)) << m_fixture.Log();
    EXPECT_EQ(consumed, long(bytes.size()));
    // Joining a nil would raise an error, so absent fields are turned into a dash.
    m_fixture.Eval("function gone(v) if v == nil then return '-' end return '+' end");
    // The key 16777217 is looked up as 16777216, since keys pass through single precision too.
    // True comes back as 1, and the four dashes are the false value, the function, the back
    // reference and the stale field.
    const std::string shape =
        "r = T[1] .. T[2] .. T[3] .. T.name .. T.inner.x .. T.inner.deeper[1] .. T.inner.deeper[2] .. "
        "T[16777216] .. T.flag .. gone(T.off) .. gone(T.f) .. gone(T.inner.back) .. gone(T.stale)";
    EXPECT_EQ(Run(shape), "10two0.5gate1abbig1----");
}

TEST_F(ScriptSavesTest, TheSampleScriptWritesTheDocumentedLayout)
{
    m_fixture.Eval(SaveArraysScript());
    Run("T = {'a'}");
    // A saved table is its name, a header, the number of entries, and then a key and a value for
    // each entry.
    EXPECT_EQ(Save("T"), CVariableStreamWriter().Table("T", 1).Number(1).String("a").Bytes());
    Run("N = 5");
    EXPECT_EQ(Save("N"), CVariableStreamWriter().Table("N", 0).Bytes()) << "no longer a table: saved empty";
}

TEST_F(ScriptSavesTest, TheSampleScriptRefusesDamagedTables)
{
    m_fixture.Eval(SaveArraysScript());
    std::string deep = CVariableStreamWriter().Table("D", 1).Number(1).Bytes();
    // Each round adds a table with one entry under key 1, whose value is the table added by the
    // next round, giving 40 levels below the outer one.
    for (int i = 0; i < 40; ++i)
        deep += CVariableStreamWriter().TableHeader().Number(1).Number(1).Bytes();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // For the huge count, the first 8 bytes are the name record (6), the 't' and the 'n' tag. The
    // four bytes put after them are 0x7F7FFFFF, the largest float, so a loader that trusted the
    // count would loop practically without end.
    const Case kCases[] = {
        {"more entries than records", CVariableStreamWriter().Table("D", 3).Number(1).Number(2).Bytes()},
        {"an unknown record", CVariableStreamWriter().Table("D", 1).Number(1).Raw("x").Bytes()},
        {"no name", CVariableStreamWriter().TableHeader().Number(0).Bytes()},
        {"no count", CVariableStreamWriter().String("D").TableHeader().String("x").Bytes()},
        {"a huge count", CVariableStreamWriter().Table("D", 0).Bytes().substr(0, 8) + std::string("\xFF\xFF\x7F\x7F")},
        {"nested too deep", deep},
    };
    for (const Case& c : kCases) {
        // D is set anew for each case, so a half-loaded table left in the global would be noticed.
        Run("D = 'kept'");
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_EQ(Run("r = D"), "kept") << c.what;
    }
}

// Each save function with no save manager, one that refuses and one that
// does what it is asked.
TEST_F(ScriptSavesTest, SaveFunctionsReachTheSaveManager)
{
    struct Case {
        const char* call;
        const char* none;
        const char* refusing;
        const char* working;
        const char* recorded;  // the working manager's call, "" for none
    };
    // An empty recorded call beside -1 in all three columns means the argument is refused before
    // the manager is reached, as with a nil name or a folder text that is empty, starts with a
    // slash or contains '..' or a backslash. User data is cut to a whole number, 7.9 to 7.
    // SelectGameSav and UpdateTextSav answer 0 even when the manager refuses.
    const Case kCases[] = {
        {"r = SaveGameSav(3, 'Name')", "-1", "-1", "0", "SaveGame 3 Name 0"},
        {"r = SaveGameSav(3, nil)", "-1", "-1", "-1", ""},
        {"r = SaveGameSavUserdata(3, 'Name', 7.9)", "-1", "-1", "0", "SaveGame 3 Name 7"},
        {"r = RestaureGameSav(2)", "-1", "-1", "0", "LoadGame 2 0"},
        {"r = RestaureGameSavUserdata(-3, 5)", "-1", "-1", "0", "LoadGame -3 5"},
        {"r = QuickSaveSav()", "-1", "-1", "0", "SaveGame 0 (null) 0"},
        {"r = QuickLoadSav()", "-1", "-1", "0", "LoadGame -1 0"},
        {"r = SelectGameSav(4)", "-1", "0", "0", "ReadSaveHeader 4"},
        {"r = IsEmptySav(4)", "-1", "0", "1", "IsSaveSlotEmpty 4"},
        {"r = GetTextSav(1)", "nil", "First", "First", ""},
        {"r = GetTextSav(0)", "nil", "", "", ""},
        {"r = GetTextSav(2)", "nil", "nil", "nil", ""},
        {"r = GetUserdataSav(2)", "0", "-1", "42", "GetSaveUserdata 2"},
        {"r = GetSaveTime()", "nil", "25/12/2006 14:05", "25/12/2006 14:05", ""},
        {"r = UpdateGameSav()", "-1", "-1", "0", "GrabSaveThumbnail"},
        {"r = UpdateTextSav('Bob')", "-1", "0", "0", "ListSaves Bob"},
        {"r = UpdateTextSav('..')", "-1", "-1", "-1", ""},
        {"r = UpdateTextSav('Bob\\\\Saves')", "-1", "-1", "-1", ""},
        {"r = UpdateTextSav('/tmp')", "-1", "-1", "-1", ""},
        {"r = UpdateTextSav('')", "-1", "-1", "-1", ""},
        {"r = UpdateTextSav(nil)", "-1", "-1", "-1", ""},
    };
    for (const Case& c : kCases) {
        // Each pair holds whether a save manager exists and whether it does what it is asked.
        const std::pair<const char*, std::pair<bool, bool>> modes[] = {
            {c.none, {false, true}}, {c.refusing, {true, false}}, {c.working, {true, true}}};
        for (const auto& [expected, mode] : modes) {
            m_core.saveManager = mode.first;
            m_core.saveAnswers = mode.second;
            m_core.calls.clear();
            EXPECT_EQ(Run(c.call), expected) << c.call << " manager " << mode.first << " answers " << mode.second;
            EXPECT_EQ(m_fixture.Log().find("LUA ERROR"), std::string::npos) << c.call;
        }
        // The calls are cleared before every mode, so what is compared here comes from the last
        // one, the working manager.
        const std::vector<std::string> recorded =
            *c.recorded ? std::vector<std::string>{c.recorded} : std::vector<std::string>{};
        EXPECT_EQ(m_core.calls, recorded) << c.call;
    }
    // The loop ended with a manager present, so this is the refusing mode, whose error text the
    // table does not check.
    m_core.saveAnswers = false;
    Run("r = GetUserdataSav(1)");
    EXPECT_EQ(m_fixture.Log(), "Erreur ( CScriptFunction \\ GetUserdataSav ) : erreur de récupération data !\n");
}

TEST_F(ScriptSavesTest, AddVariableSavTypesTheGlobal)
{
    m_fixture.Eval("inventory = 'bag' number = 2 text = 'x' list = {} yes = (1 == 1) no = (1 == 2)"
                   " fn = function() end twice = 1");
    // Registers the name once ahead of the table, so its case there is a second attempt: it must
    // fail and leave the first registration in place.
    m_fixture.Eval("AddVariableSav('twice')");
    const std::string typeError = "\n\nErreur ( CScriptFunction \\ AddVariableSav ) : type invalide !\n";
    struct Case {
        const char* name;
        const char* result;
        int32_t type;     // the type registered in the end, 0 for none
        std::string log;
    };
    // The name 'Inventory' is accepted as type 4 although no such global was set, and the match is
    // case-sensitive: 'inventory' is an ordinary string of type 2. Numbers and true give 1 and
    // tables 5, while false, nil and functions are refused.
    const Case kCases[] = {
        {"Inventory", "0", 4, ""},
        {"inventory", "0", 2, ""},
        {"number", "0", 1, ""},
        {"text", "0", 2, ""},
        {"list", "0", 5, ""},
        {"yes", "0", 1, ""},
        {"no", "-1", 0, "no" + typeError},
        {"missing", "-1", 0, "missing" + typeError},
        {"fn", "-1", 0, "fn" + typeError},
        {"twice", "-1", 1, "twice\n\nErreur ( CScriptFunction \\ AddVariableSav ) : Erreur add variable !\n"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Run(std::string("r = AddVariableSav('") + c.name + "')"), c.result) << c.name;
        EXPECT_EQ(m_fixture.Log(), c.log) << c.name;
        const auto registered = m_core.saveVariables.find(c.name);
        EXPECT_EQ(registered == m_core.saveVariables.end() ? 0 : registered->second, c.type) << c.name;
    }
    m_core.saveManager = false;
    EXPECT_EQ(Run("r = AddVariableSav('number')"), "-1");
    EXPECT_EQ(m_fixture.Log(),
              "number\n\nErreur ( CScriptFunction \\ AddVariableSav ) : pointeur de sauvegarde invalide !\n");
}

TEST_F(ScriptSavesTest, GetGlobalTableNumberReadsOnlyNumberFields)
{
    m_fixture.Eval("T = {count = 12.5, name = '7'} N = 3");
    struct Case {
        const char* table;
        const char* key;
        float expected;
    };
    const Case kCases[] = {
        {"Missing", "count", -1}, {"N", "count", -1}, {"T", "name", -1}, {"T", "none", -1}, {"T", "count", 12.5f},
    };
    lua_State* L = m_fixture.Lua();
    for (const Case& c : kCases) {
        float value = -1;
        const int top = lua_gettop(L);
        // The result is true even when the table or field is missing or of the wrong type, so a
        // miss shows only as -1 in value. The text '7' counts as a miss, as it is not converted to
        // a number.
        EXPECT_TRUE(CScriptFunction::GetGlobalTableNumber(c.table, c.key, value)) << c.table << "." << c.key;
        EXPECT_EQ(value, c.expected) << c.table << "." << c.key;
        // The lookup pushes onto the shared Lua stack and must pop all of it again, or repeated
        // calls would fill the stack.
        EXPECT_EQ(lua_gettop(L), top) << c.table << "." << c.key;
    }
}

TEST_F(ScriptSavesTest, IsFileExistLooksOnlyUnderTheDataRoot)
{
    struct Case {
        const char* path;
        const char* result;
        bool asked;  // the core was asked about it
    };
    // Four backslashes here are two in the script and one in the path. Climbing, absolute and
    // drive paths must be refused without asking the core, so asked tells a refusal from a file
    // that was looked for and not found.
    const Case kCases[] = {
        {"Scp\\\\Loose.scp", "1", true},  {"Scp\\\\Missing.scp", "0", true},
        {"..\\\\Loose.scp", "0", false},  {"Scp\\\\..\\\\..\\\\x", "0", false},
        {"/etc/passwd", "0", false},      {"\\\\Scp\\\\Loose.scp", "0", false},
        {"C:\\\\boot.ini", "0", false},   {"", "0", false},
    };
    for (const Case& c : kCases) {
        m_core.calls.clear();
        EXPECT_EQ(Run(std::string("r = IsFileExist('") + c.path + "')"), c.result) << c.path;
        EXPECT_EQ(m_core.calls.size(), c.asked ? 1u : 0u) << c.path;
    }
    EXPECT_EQ(Run("r = IsFileExist(nil)"), "0");
}

}  // namespace
