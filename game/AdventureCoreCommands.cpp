// The game's command words (SendCommand): profiles, panorama speed,
// subtitles, told retorts, the two colour filters, the comics settings, the
// question, the gallery, the synthetic click, the version overlay and Lua
// includes. Most words then go on to the engine's own words.
#include "core/Core.h"
#include "core/Interface.h"
#include "game/AdventureCore.h"
#include "game/Comics.h"
#include "game/WordArguments.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"

#include <array>
#include <cstring>
#include <strings.h>

namespace {

using Answer = std::optional<std::string>;

// Carries one command through its handler. Both references stay valid because ExecuteCommand keeps
// the core and its argument string alive until the handler returns.
struct Context {
    CAdventureCore& core;
    const std::string& argument;
    // The word's own answer; set only for a word that does not go on.
    Answer answer;
    // Kept apart from answer because an empty answer is also a reply: Reply(std::nullopt) ends the
    // word with no value, while a handler that does not call Reply lets the word go on to the
    // engine.
    bool answered = false;

    void Reply(std::optional<std::string> text)
    {
        answer = std::move(text);
        answered = true;
    }
};

// An empty text matches no character. So "ShowSubtitles" without an argument turns subtitles off,
// while "DisplayVersion", which tests for '0' and negates, turns the overlay on.
bool FirstIs(const std::string& text, char c) { return !text.empty() && text[0] == c; }

}  // namespace

void CAdventureCore::SetPanoramaSpeed(char digit)
{
    // Each row pairs a panorama speed with a mouse velocity and is picked by the digit: '2' gives
    // 1.0 and 2.0, '4' gives 2.5 and 3.0.
    static constexpr std::array<std::array<float, 2>, 5> kSpeeds = {
        {{0.25f, 1.0f}, {0.5f, 1.5f}, {1.0f, 2.0f}, {1.5f, 2.5f}, {2.5f, 3.0f}}};
    // Any other character leaves both settings as they were. That covers the 0 passed for an empty
    // "SetSpeed" argument.
    if (digit < '0' || digit > '4')
        return;
    const auto& [speed, velocity] = kSpeeds[size_t(digit - '0')];
    CWarpItem::Look().SetSpeed(speed);
    CWarpItem::Look().SetMouseVelocity(velocity);
}

namespace {

// Null when there is no current screen or when it is of another type, since dynamic_cast gives
// null for both. Every comics handler below must test for it.
CComics* CurrentComics(const CAdventureCore& core) { return dynamic_cast<CComics*>(core.GetCurScreen()); }

void Include(Context& c)
{
    CScriptManager& scripts = c.core.GetScriptManager();
    // A result of -1 ends the word here with an empty answer. With any other result the word goes
    // on to the engine after the script has run.
    if (scripts.RunScriptFile(c.argument, nullptr) == -1)
        c.Reply(std::nullopt);
}

struct Word {
    const char* name;
    void (*run)(Context& c);
};

// ExecuteCommand searches this table from the top and ignores letter case. The handlers capture
// nothing, which is what lets the lambdas convert to the plain function pointer in Word. To add a
// word, add a row, and call Reply in it if the engine must not see the word.
const Word kWords[] = {
    {"include", Include},
    {"SetProfile", [](Context& c) { c.core.SetProfile(c.argument), c.Reply(std::nullopt); }},
    {"SetProfileVar",
     [](Context& c) {
         // An argument that does not parse writes nothing, yet the word still ends here with an
         // empty answer.
         if (const auto setting = WordArguments::ProfileSetting(c.argument))
             c.core.SetProfileOption(c.core.GetProfile(), setting->key, setting->value);
         c.Reply(std::nullopt);
     }},
    {"GetProfileVar",
     [](Context& c) {
         c.Reply(c.core.GetProfileOption(c.core.GetProfile(), c.argument));
     }},
    {"SetSpeed", [](Context& c) { CAdventureCore::SetPanoramaSpeed(c.argument.empty() ? 0 : c.argument[0]); }},
    {"ShowSubtitles",
     [](Context& c) {
         // The interface may not exist yet; the setting is then skipped and the word still goes
         // on.
         if (CInterface* hud = c.core.GetMainInterface())
             hud->SetSubtitles(FirstIs(c.argument, '1'));
     }},
    {"SetCenterView", [](Context& c) { c.core.CenterView(FirstIs(c.argument, '1')); }},
    {"RestaureCam", [](Context& c) { c.core.SetRestoreOrientation(true); }},
    {"SetHandleIsolatedZone", [](Context& c) { CZoneItem::SetMarkUnknownTargets(FirstIs(c.argument, '1')); }},
    {"SetGlobalCollision",
     [](Context& c) {
         // The whole argument is compared here, not its first character, so "10" or "1 " switches
         // interaction off. Both item classes get the same value and so stay in step.
         const bool on = c.argument == "1";
         CSpwItem::SetInteractive(on);
         CZoneItem::SetInteractive(on);
     }},
    {"SetRetortTold",
     [](Context& c) {
         // "0" stands for both a missing dialogue manager and a key refused for its length.
         auto* dialogue = c.core.GetGameDialogManager();
         c.Reply(dialogue && dialogue->SetRetortTold(c.argument) ? "1" : "0");
     }},
    {"HasRetortBeenTold",
     [](Context& c) {
         auto* dialogue = c.core.GetGameDialogManager();
         c.Reply(dialogue && dialogue->HasRetortBeenTold(c.argument) ? "1" : "0");
     }},
    {"IsColorFilterEnabled", [](Context& c) { c.Reply(c.core.IsColorFilterEnabled() ? "1" : "0"); }},
    {"EnableColorFilter", [](Context& c) { c.core.EnableColorFilter(true); }},
    {"DisableColorFilter", [](Context& c) { c.core.EnableColorFilter(false); }},
    {"SetColorFilter", [](Context& c) { c.core.SetColorFilterColour(WordArguments::FilterColour(c.argument)); }},
    {"IsFadeFilterEnabled", [](Context& c) { c.Reply(c.core.IsFadeFilterEnabled() ? "1" : "0"); }},
    {"EnableFadeFilter", [](Context& c) { c.core.EnableFadeFilter(true); }},
    {"DisableFadeFilter", [](Context& c) { c.core.EnableFadeFilter(false); }},
    {"SetFadeFilter", [](Context& c) { c.core.SetFadeFilterColour(WordArguments::FilterColour(c.argument)); }},
    {"SetComicsName",
     [](Context& c) {
         if (CComics* comics = CurrentComics(c.core))
             comics->SetSpriteFile(WordArguments::FirstWord(c.argument));
     }},
    {"SetComicsFrameTime",
     [](Context& c) {
         const auto [frame, milliseconds] = WordArguments::FrameTime(c.argument);
         if (CComics* comics = CurrentComics(c.core))
             comics->SetFrameTime(frame, milliseconds);
     }},
    {"SetComicsFrameText",
     [](Context& c) {
         const WordArguments::FrameText text = WordArguments::ComicsFrameText(c.argument);
         if (CComics* comics = CurrentComics(c.core))
             comics->SetFrameText(text.frame, text.id, text.kind);
     }},
    {"SetComicsSnd",
     [](Context& c) {
         if (CComics* comics = CurrentComics(c.core))
             comics->SetSoundFile(WordArguments::FirstWord(c.argument));
     }},
    {"PlayComics", [](Context& c) { c.core.ComicsCommand(c.argument); }},
    {"SetComicsClear",
     [](Context& c) {
         // Any number other than 1 switches the setting off.
         if (CComics* comics = CurrentComics(c.core))
             comics->SetClear(WordArguments::Number(c.argument) == 1);
     }},
    {"SetComicsColorTxt",
     [](Context& c) {
         if (CComics* comics = CurrentComics(c.core))
             comics->SetTextColour(WordArguments::TextColour(c.argument));
     }},
    {"MsgBox",
     [](Context& c) {
         // The four numbers go to the box in the order they are parsed. The "1" below is fixed and
         // says nothing about what the player picks.
         const auto n = WordArguments::MsgBoxNumbers(c.argument);
         c.core.OpenMsgBox(n[0], n[1], n[2], n[3]);
         c.Reply("1");
     }},
    {"GalleryAdd", [](Context& c) { c.Reply(c.core.AddGalleryMedia(c.argument) ? "1" : "0"); }},
    {"SendLeftClick", [](Context& c) { c.core.SendLeftClick(), c.Reply("1"); }},
    {"DisplayVersion", [](Context& c) { CAdventureCore::ShowVersion(!FirstIs(c.argument, '0')); }},
};

}  // namespace

// Tries "GetProfile" first, then the table, then the engine. A handler that replied ends the
// search, even with an empty answer; an unknown word or a handler without a reply falls through to
// CCore. For example "getprofile" fails the exact comparison, has no row in the table and so
// reaches the engine.
std::optional<std::string> CAdventureCore::ExecuteCommand(const char* word, const char* argument)
{
    if (!word)
        return std::nullopt;
    // Handlers get an empty string for a null argument, so they need no null test. The engine call
    // at the end still receives the original pointer.
    const std::string text = argument ? argument : "";
    // The one word that matches with its letter case.
    if (std::strcmp(word, "GetProfile") == 0)
        return m_profile;
    for (const Word& known : kWords) {
        if (strcasecmp(word, known.name) != 0)
            continue;
        Context context{*this, text, std::nullopt};
        known.run(context);
        // The flag is tested and not the answer, because the answer may be empty on purpose.
        if (context.answered)
            return context.answer;
        // A word matches one row at most; leaving the loop leads to the engine's own handling of
        // the same word.
        break;
    }
    return CCore::ExecuteCommand(word, argument);
}
