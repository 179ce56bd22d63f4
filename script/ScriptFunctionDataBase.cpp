// The script functions of the encyclopedia and of printing: the database
// script fills the core's database, the encyclopedia pages browse it and show
// it, and the pages print cards, chapters, pictures and the screen through the
// core's print manager.
#include "script/ScriptFunction.h"

#include "core/DataBase.h"
#include "framework/FloatToInt.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "tools/PrintManager.h"

#include <lua5.1/lua.hpp>

#include <cstring>
#include <iterator>

namespace {

CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// Null when the manager, the core or the database is absent, so one test in the caller covers all
// three.
CDataBase* DataBase()
{
    CScriptCore* core = Core();
    return core ? core->GetDataBase() : nullptr;
}

CPrintManager* PrintManager()
{
    CScriptCore* core = Core();
    return core ? core->GetPrintManager() : nullptr;
}

// Maps success to the scripts' convention of 0 for done and -1 for failed.
int32_t Answer(bool done) { return done ? 0 : -1; }

// Gives an empty string when there is no core. The result is a std::string of its own, so callers
// can keep it while they fetch further texts.
std::string Text(int32_t id)
{
    CScriptCore* core = Core();
    return core ? core->GetString(static_cast<uint32_t>(id)) : std::string();
}

// ---- Plain Lua functions -----------------------------------------------------
// They take their arguments from the top of the stack, the last one given
// first. Called with too few they answer the single result -1.

int32_t IntegerAt(lua_State* L, int index) { return FloatToInt<int32_t>(lua_tonumber(L, index)); }

// The handle goes out as unsigned because Lua numbers are doubles: a handle with its top bit set
// stays positive, so -1 arrives in the script as 4294967295.
void PushHandle(lua_State* L, int32_t handle) { lua_pushnumber(L, static_cast<uint32_t>(handle)); }

int Refuse(lua_State* L)
{
    lua_pushnumber(L, -1);
    return 1;
}

// A text that could not be built is pushed as nil rather than left out, so the number and order of
// the results stay the same.
void PushLinkText(lua_State* L, bool built, const std::string& text)
{
    if (built)
        lua_pushlstring(L, text.data(), text.size());
    else
        lua_pushnil(L);
}

// SetCurChapter (index): chapter handle, sub-chapter link text, current
// sub-chapter handle.
int SetCurChapter(lua_State* L)
{
    CDataBase* base = DataBase();
    if (lua_gettop(L) < 1 || !base)
        return Refuse(L);
    // lua_tonumber reads a value that is no number as 0, so such an argument selects the first
    // chapter.
    const int32_t index = IntegerAt(L, -1);
    if (index < 0 || static_cast<size_t>(index) >= base->GetChapterCount()) {
        base->SetCurChapterByIndex(index);  // logs the refusal
        return Refuse(L);
    }
    // The chapter is made current first, and the sub-chapter handle is read after that, so it
    // reflects the new chapter. All three results are gathered before the first push.
    const int32_t chapter = base->SetCurChapterByIndex(index);
    std::string links;
    const bool built = base->BuildSubChapterLinkText(index, links);
    const int32_t subChapter = base->GetCurSubChapterHandle();
    PushHandle(L, chapter);
    PushLinkText(L, built, links);
    PushHandle(L, subChapter);
    return 3;
}

// SetCurSubChapter (chapter, sub-chapter): 0, card link text.
int SetCurSubChapter(lua_State* L)
{
    CDataBase* base = DataBase();
    if (lua_gettop(L) < 2 || !base)
        return Refuse(L);
    // Indices from the top run backwards through the arguments: -1 is the sub-chapter given last,
    // -2 the chapter before it. Both are read before anything is pushed, since a push would shift
    // them.
    const int32_t subChapter = IntegerAt(L, -1);
    const int32_t chapter = IntegerAt(L, -2);
    // The link text is built only for a pair the database accepted; a refused pair answers the
    // single -1, so a script can tell the cases apart by the first result.
    if (!base->SetCurSubChapterByHandle(chapter, subChapter))
        return Refuse(L);
    std::string links;
    const bool built = base->BuildCardLinkText(chapter, subChapter, links);
    lua_pushnumber(L, 0);
    PushLinkText(L, built, links);
    return 2;
}

// GetCard (card): 0, text 1, title, picture, text 2, text 3.
int GetCard(lua_State* L)
{
    CDataBase* base = DataBase();
    if (lua_gettop(L) < 1 || !base)
        return Refuse(L);
    // The card pointer belongs to the database; only its fields are read here.
    const CDataBase::Card* card = base->GetCardByHandle(IntegerAt(L, -1));
    if (!card)
        return Refuse(L);
    // Texts are copied before the first push: a Lua error cannot skip them.
    const std::string texts[] = {Text(card->text2), Text(card->title), card->picture, Text(card->text3),
                                 Text(card->text4)};
    lua_pushnumber(L, 0);
    for (const std::string& text : texts)
        lua_pushlstring(L, text.data(), text.size());
    // The leading 0 plus the five texts make six results. The count follows the array, so a text
    // added there is returned as well.
    return 1 + static_cast<int>(std::size(texts));
}

// Registering and closing both walk this table, so a function added here is also removed again. It
// has no null entry at the end and so suits range loops, not luaL_register.
const luaL_Reg kEncyclopediaFunctions[] = {
    {"SetCurChapter", SetCurChapter},
    {"SetCurSubChapter", SetCurSubChapter},
    {"GetCard", GetCard},
};

}  // namespace

void RegisterEncyclopediaFunctions(lua_State* L)
{
    for (const luaL_Reg& function : kEncyclopediaFunctions) {
        // lua_setglobal pops the function just pushed, which leaves the stack as it was found.
        lua_pushcfunction(L, function.func);
        lua_setglobal(L, function.name);
    }
}

// Sets each global to nil, after which a script calling one of these names gets a Lua error. The
// state itself stays open.
void CloseEncyclopediaFunctions(lua_State* L)
{
    for (const luaL_Reg& function : kEncyclopediaFunctions) {
        lua_pushnil(L);
        lua_setglobal(L, function.name);
    }
}

// ---- Encyclopedia --------------------------------------------------------------

int32_t CScriptFunction::CreateDatabase(const char* file)
{
    CDataBase* base = DataBase();
    return Answer(base && file && base->Create(file));
}

// Answers 0 even when there is no database, so a script may call it at any time.
int32_t CScriptFunction::DestroyDatabase()
{
    if (CDataBase* base = DataBase())
        base->Clear();
    return 0;
}

int32_t CScriptFunction::AddChapter(int32_t chapter, int32_t title)
{
    CDataBase* base = DataBase();
    return Answer(base && base->AddChapter(chapter, title));
}

int32_t CScriptFunction::AddSubChapter(int32_t chapter, int32_t subChapter, int32_t title)
{
    CDataBase* base = DataBase();
    return Answer(base && base->AddSubChapter(chapter, subChapter, title));
}

// Files a card under its chapter and sub-chapter. Title and texts are passed as numbers that Text
// later looks up, while the picture is a string and must not be null.
int32_t CScriptFunction::AddCard(int32_t chapter, int32_t subChapter, int32_t card, int32_t title, int32_t text1,
                                 const char* picture, int32_t text2, int32_t text3)
{
    CDataBase* base = DataBase();
    if (!base || !picture)
        return -1;
    CDataBase::Card record;
    record.linked = true;
    record.chapter = chapter;
    record.subChapter = subChapter;
    record.title = title;
    // The script's numbering is one behind the record's: its texts 1, 2 and 3 are stored as text2,
    // text3 and text4. GetCard and PrintCard read them back by the record's names.
    record.text2 = text1;
    record.text3 = text2;
    record.text4 = text3;
    record.picture = picture;
    return Answer(base->AddCard(card, &record));
}

int32_t CScriptFunction::SetCard(int32_t card)
{
    CDataBase* base = DataBase();
    return Answer(base && base->SetCurCardByHandle(card));
}

// Failure is -1 turned unsigned, so the script sees 4294967295, in keeping with the unsigned
// handles of PushHandle.
uint32_t CScriptFunction::GetNextCard()
{
    CDataBase* base = DataBase();
    return static_cast<uint32_t>(base ? base->GetNextCardByHandle() : -1);
}

uint32_t CScriptFunction::GetPrevCard()
{
    CDataBase* base = DataBase();
    return static_cast<uint32_t>(base ? base->GetPrevCardByHandle() : -1);
}

// The level word is matched exactly, case included, and its place in the table is the number the
// core receives: "INDEX" is 0 and "CARD" is 3. An unknown word answers -1 without reaching the
// core.
int32_t CScriptFunction::ShowBaseDoc(const char* level, int32_t handle)
{
    // The order is part of the meaning, since the position is passed on as the level.
    static const char* const kLevels[] = {"INDEX", "CHAPTER", "SUBCHAPTER", "CARD"};
    CScriptCore* core = Core();
    if (!core || !level)
        return -1;
    for (int32_t number = 0; number < static_cast<int32_t>(std::size(kLevels)); ++number)
        if (std::strcmp(level, kLevels[number]) == 0)
            return Answer(core->ShowBaseDoc(number, handle));
    return -1;
}

int32_t CScriptFunction::CloseBaseDoc()
{
    CScriptCore* core = Core();
    return Answer(core && core->CloseBaseDoc());
}

std::string CScriptFunction::GetString(int32_t id) { return Text(id); }

// ---- Printing ------------------------------------------------------------------

int32_t CScriptFunction::CreatePrintManager()
{
    CScriptCore* core = Core();
    return Answer(core && core->BuildPrintManager());
}

// Without a core there is nothing to destroy and the answer is still 0, unlike DestroyPrinter,
// which answers -1 when it finds no print manager.
int32_t CScriptFunction::DestroyPrintManager()
{
    if (CScriptCore* core = Core())
        core->DestroyPrintManager();
    return 0;
}

int32_t CScriptFunction::CreatePrinter()
{
    CPrintManager* printer = PrintManager();
    return Answer(printer && printer->CreatePrinter());
}

int32_t CScriptFunction::DestroyPrinter()
{
    CPrintManager* printer = PrintManager();
    if (!printer)
        return -1;
    printer->DestroyPrinter();
    return 0;
}

int32_t CScriptFunction::SetGreyscale(int32_t flag)
{
    CPrintManager* printer = PrintManager();
    if (!printer)
        return -1;
    printer->SetGreyscale(flag != 0);
    return 0;
}

int32_t CScriptFunction::GetGreyscale()
{
    CPrintManager* printer = PrintManager();
    return printer ? printer->GetGreyscale() : -1;
}

int32_t CScriptFunction::SetQuality(int32_t quality)
{
    CPrintManager* printer = PrintManager();
    if (!printer)
        return -1;
    printer->SetQuality(quality);
    return 0;
}

// The -1 stands for a missing print manager; otherwise the manager's own value is passed through.
int32_t CScriptFunction::GetQuality()
{
    CPrintManager* printer = PrintManager();
    return printer ? printer->GetQuality() : -1;
}

// Mode 0 prints the first four parts: chapter name, sub-chapter name, title and first text. Mode 1
// prints the other three: two texts and the picture. Any other mode prints all seven.
int32_t CScriptFunction::PrintCard(int32_t card, int32_t mode)
{
    CPrintManager* printer = PrintManager();
    CDataBase* base = DataBase();
    if (!printer || !base)
        return -1;
    const CDataBase::Card* record = base->GetCardByHandle(card);
    if (!record)
        return -1;
    const char* chapterName = base->GetChapterName(record->chapter);
    const char* subChapterName = base->GetSubChapterName(record->chapter, record->subChapter);
    // The names may be null, and a std::string must not be built from a null pointer, so a missing
    // name becomes an empty text.
    const std::string texts[] = {chapterName ? chapterName : "",
                                 subChapterName ? subChapterName : "",
                                 Text(record->title),
                                 Text(record->text2),
                                 Text(record->text3),
                                 Text(record->text4),
                                 record->picture};
    // These pointers look into the strings of texts, which must therefore stay alive and unchanged
    // until the print call returns.
    const char* given[std::size(texts)];
    for (size_t i = 0; i < std::size(texts); ++i) {
        const bool firstPart = i < 4;
        // A part left out by the mode is null, whereas a part that merely has no text is an empty
        // string. With mode 0, entries 4 to 6 are null; with mode 1, entries 0 to 3 are.
        given[i] = (mode == 0 && !firstPart) || (mode == 1 && firstPart) ? nullptr : texts[i].c_str();
    }
    return Answer(printer->PrintCard(given[0], given[1], given[2], given[3], given[4], given[5], given[6]));
}

int32_t CScriptFunction::PrintChapter(int32_t chapter, int32_t withPictures)
{
    CPrintManager* printer = PrintManager();
    return Answer(printer && printer->PrintChapter(chapter, withPictures != 0));
}

int32_t CScriptFunction::PrintDatabase(int32_t withPictures)
{
    CPrintManager* printer = PrintManager();
    return Answer(printer && printer->PrintDatabase(withPictures != 0));
}

// The file name is tested before the print manager sees it, so a null name answers -1.
int32_t CScriptFunction::PrintBitmap(const char* file)
{
    CPrintManager* printer = PrintManager();
    return Answer(printer && file && printer->PrintBitmap(file));
}

int32_t CScriptFunction::PrintScreenshot()
{
    CPrintManager* printer = PrintManager();
    return Answer(printer && printer->PrintScreenshot());
}
