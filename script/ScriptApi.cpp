/*
 * Pairs global script function names with their C bindings and moves that table in and out of a
 * Lua state. Registration walks the rows from top to bottom and gives each binding its own name as
 * an upvalue, plus the form registered before it when the name has already come up, so row order
 * decides which form of an overloaded name sees a call first. User types go in before the
 * functions and the value classes after them. Closing clears the same globals and then the class
 * tables. Nothing is remembered here between the two calls: what registration makes lives in the
 * Lua state.
 */
#include "script/ScriptApi.h"

#include "script/ScriptClasses.h"
#include "script/ScriptFunction.h"
#include "script/ScriptTypes.h"

#include <set>
#include <string>

namespace {

using F = CScriptFunction;

// Later script API groups add their rows at their places in this order.
const ScriptFunctionEntry kScriptApi[] = {
    {"SendCommand", Bind<&F::SendCommand>},
    {"ExitGame", Bind<&F::ExitGame>},
    {"SetMousePos", Bind<&F::SetMousePos>},
    {"Log", Bind<&F::Log>},
    {"SetPosPlayer", Bind<&F::SetPosPlayer>},
    {"SetSpeed", Bind<&F::SetSpeed>},
    {"SetCurCamera", Bind<&F::SetCurCamera>},
    {"Random", Bind<&F::Random>},
    {"SeedRandom", Bind<&F::SeedRandom>},
    {"LockCamera", Bind<&F::LockCamera>},
    {"LockWarp", Bind<&F::LockWarp>},
    {"UnlockWarp", Bind<&F::UnlockWarp>},
    {"SetCameraView", Bind<&F::SetCameraView>},
    {"CenterCameraOn", Bind<&F::CenterCameraOn>},
    {"CenterCameraOnSmooth", Bind<&F::CenterCameraOnSmooth>},
    {"SetCameraScreen", Bind<&F::SetCameraScreen>},
    {"SetCameraDeadScreen", Bind<&F::SetCameraDeadScreen>},
    {"GetCurLevelName", Bind<&F::GetCurLevelName>},
    {"GetLevelName", Bind<&F::GetLevelName>},
    {"GetCurLevelFileName", Bind<&F::GetCurLevelFileName>},
    {"GetCurDecorName", Bind<&F::GetCurDecorName>},
    {"GetCurSceneName", Bind<&F::GetCurSceneName>},
    {"GetCurSceneName2", Bind<&F::GetCurSceneName2>},
    {"GetLastDecorName", Bind<&F::GetLastDecorName>},
    {"GetLastSceneName", Bind<&F::GetLastSceneName>},
    {"GetCurDecorShortCut", Bind<&F::GetCurDecorShortCut>},
    {"GetLastDecorShortCut", Bind<&F::GetLastDecorShortCut>},
    {"SaveWarpState", Bind<&F::SaveWarpState>},
    {"SaveWarpState", Bind<&F::SaveWarpStateValues>},
    {"RestaureWarpStateSceneUnactivate", Bind<&F::RestaureWarpStateSceneUnactivate>},
    {"RestaureWarpState", Bind<&F::RestaureWarpState>},
    {"RestaureOrientation", Bind<&F::RestaureOrientation>},
    {"SetTimeSmoothView", Bind<&F::SetTimeSmoothView>},
    {"SetSpwFPS", Bind<&F::SetSpwFPS>},
    {"SetFPS", Bind<&F::SetFPS>},
    {"StartShake", Bind<&F::StartShake>},
    {"StopShake", Bind<&F::StopShake>},
    {"StartRool", Bind<&F::StartRool>},
    {"StopRool", Bind<&F::StopRool>},
    {"StartMouseDelay", Bind<&F::StartMouseDelay>},
    {"StopMouseDelay", Bind<&F::StopMouseDelay>},
    {"StartMouseEcho", Bind<&F::StartMouseEcho>},
    {"StopMouseEcho", Bind<&F::StopMouseEcho>},
    {"StartSpaceMovement", Bind<&F::StartSpaceMovement>},
    {"StopSpaceMovement", Bind<&F::StopSpaceMovement>},
    {"SetMouseVelocity", Bind<&F::SetMouseVelocity>},
    {"GetMouseVelocity", Bind<&F::GetMouseVelocity>},
    {"GetMouseX", Bind<&F::GetMouseX>},
    {"GetMouseY", Bind<&F::GetMouseY>},
    {"SetFocale", Bind<&F::SetFocale>},
    {"SetSectionMemoVar", Bind<&F::SetSectionMemoVar>},
    {"GetSectionMemoVar", Bind<&F::GetSectionMemoVar>},
    {"SetMemoVar", Bind<&F::SetMemoVar>},
    {"GetMemoVar", Bind<&F::GetMemoVar>},
    {"GetTime", Bind<&F::GetTime>},
    {"BuildCmnPath", Bind<&F::BuildCmnPath>},
    {"ReInitGame", Bind<&F::ReInitGame>},
    {"SetCursor", Bind<&F::SetCursor>},
    {"ReleaseCursor", Bind<&F::ReleaseCursor>},
    {"ChangeCursor", Bind<&F::ChangeCursor>},
    {"ShowCursor", Bind<&F::ShowCursor>},
    {"CenterMouse", Bind<&F::CenterMouse>},
    {"CenterView", Bind<&F::CenterView>},
    {"LoadLevel", Bind<&F::LoadLevel>},
    {"SetStateLevel", Bind<&F::SetStateLevel>},
    {"DestroyLevel", Bind<&F::DestroyLevel>},
    {"DestroyAllLevel", Bind<&F::DestroyAllLevel>},
    {"DestroyAllLevelIm", Bind<&F::DestroyAllLevelIm>},
    {"IsFileExist", Bind<&F::IsFileExist>},
    {"SaveGameSav", Bind<&F::SaveGameSav>},
    {"SaveGameSavUserdata", Bind<&F::SaveGameSavUserdata>},
    {"RestaureGameSav", Bind<&F::RestaureGameSav>},
    {"RestaureGameSavUserdata", Bind<&F::RestaureGameSavUserdata>},
    {"SelectGameSav", Bind<&F::SelectGameSav>},
    {"GetTextSav", Bind<&F::GetTextSav>},
    {"GetUserdataSav", Bind<&F::GetUserdataSav>},
    {"GetSaveTime", Bind<&F::GetSaveTime>},
    {"UpdateGameSav", Bind<&F::UpdateGameSav>},
    {"AddVariableSav", Bind<&F::AddVariableSav>},
    {"UpdateTextSav", Bind<&F::UpdateTextSav>},
    {"QuickLoadSav", Bind<&F::QuickLoadSav>},
    {"QuickSaveSav", Bind<&F::QuickSaveSav>},
    {"SaveWarpState", Bind<&F::SaveWarpState>},
    {"IsEmptySav", Bind<&F::IsEmptySav>},
    {"tonumber", Bind<&F::ToNumber>},
    {"tostring", Bind<&F::ToString>},
    {"GfxEngineUpdate", Bind<&F::GfxEngineUpdate>},
    {"ExecuteScript", Bind<&F::ExecuteScript>},
    {"SubTitleBaseTime", Bind<&F::SubTitleBaseTime>},
    {"EnableAmbianceDuringVideo", Bind<&F::EnableAmbianceDuringVideo>},
    {"DisableAmbianceDuringVideo", Bind<&F::DisableAmbianceDuringVideo>},
    {"IsVideoPlaying", Bind<&F::IsVideoPlaying>},
    {"IsTransitionRunning", Bind<&F::IsTransitionRunning>},
    {"IsRenderHardware", Bind<&F::IsRenderHardware>},
    {"IsSmoothChangingView", Bind<&F::IsSmoothChangingView>},
    {"PlaySequence", Bind<&F::PlaySequence>},
    {"IsSequenceRunning", Bind<&F::IsSequenceRunning>},
    {"SetGameVersion", Bind<&F::SetGameVersion>},
    {"GetGameVersion", Bind<&F::GetGameVersion>},
    {"StartTransition", Bind<&F::StartTransition>},
    {"SkipFlips", Bind<&F::SkipFlips>},
    {"SetStateTransition", Bind<&F::SetStateTransition>},
    {"StartVideo", Bind<&F::StartVideo>},
    {"StartVideo2", Bind<&F::StartVideo2>},
    {"PlayAnimSprite", Bind<&F::PlayAnimSprite>},
    {"PlayAnimSpriteNoTimeReset", Bind<&F::PlayAnimSpriteNoTimeReset>},
    {"StopAnimSprite", Bind<&F::StopAnimSprite>},
    {"PauseAnimSprite", Bind<&F::PauseAnimSprite>},
    {"AnimSprite", Bind<&F::AnimSprite>},
    {"AnimPos", Bind<&F::AnimPos>},
    {"GetAnimNbFrames", Bind<&F::GetAnimNbFrames>},
    {"GetEntityCurrentAnim", Bind<&F::GetEntityCurrentAnim>},
    {"GetEntityCurrentAnimFrame", Bind<&F::GetEntityCurrentAnimFrame>},
    {"GetMenuPtr", Bind<&F::GetMenuPtr>},
    {"GetCurScript", Bind<&F::GetCurScript>},
    {"GetPuzzle", Bind<&F::GetPuzzle>},
    {"DisplayMenu", Bind<&F::DisplayMenu>},
    {"ActivatePage", Bind<&F::ActivatePage>},
    {"SetTxtTxtItem", Bind<&F::SetTxtTxtItem>},
    {"GetSliderLevel", Bind<&F::GetSliderLevel>},
    {"SetSliderLevel", Bind<&F::SetSliderLevel>},
    {"EnableItemMenu", Bind<&F::EnableItemMenu>},
    {"ShowItemMenu", Bind<&F::ShowItemMenu>},
    {"ShowItemGame", Bind<&F::ShowItemGame>},
    {"ChangeScriptPage", Bind<&F::ChangeScriptPage>},
    {"GetScriptPage", Bind<&F::GetScriptPage>},
    {"ChangeImageItem", Bind<&F::ChangeImageItem>},
    {"AddItemMenu", Bind<&F::AddItemMenu>},
    {"CreateLstBoxItem", Bind<&F::CreateLstBoxItem>},
    {"ClearLstLines", Bind<&F::ClearLstLines>},
    {"GetLstPos", Bind<&F::GetLstPos>},
    {"AddLstLine", Bind<&F::AddLstLine>},
    {"SetLstPos", Bind<&F::SetLstPos>},
    {"CreateButtonItem", Bind<&F::CreateButtonItem>},
    {"CreateTextItem", Bind<&F::CreateTextItem>},
    {"CreateVerticalSliderItem", Bind<&F::CreateVerticalSliderItem>},
    {"CreateSaveItem", Bind<&F::CreateSaveItem>},
    {"CreateJpegItem", Bind<&F::CreateJpegItem>},
    {"CreateTgaItem", Bind<&F::CreateTgaItem>},
    {"CreateSprItem", Bind<&F::CreateSprItem>},
    {"CreateSpwItemInstance", Bind<&F::CreateSpwItemInstance>},
    {"SetColorTxtButtonItem", Bind<&F::SetColorTxtButtonItem>},
    {"SetScriptItem", Bind<&F::SetScriptItem>},
    {"SetNotifyItem", Bind<&F::SetNotifyItem>},
    {"PlayAnimStart", Bind<&F::PlayAnimStart>},
    {"PlayAnimLoop", Bind<&F::PlayAnimLoop>},
    {"PlayAnimEnd", Bind<&F::PlayAnimEnd>},
    {"CreatePageMenu", Bind<&F::CreatePageMenu>},
    {"RefreshPage", Bind<&F::RefreshPage>},
    {"StartPuzzle", Bind<&F::StartPuzzle>},
    {"StopPuzzle", Bind<&F::StopPuzzle>},
    {"IsDevMode", Bind<&F::IsDevMode>},
    {"IsDemoMode", Bind<&F::IsDemoMode>},
    {"ReadType", Bind<&F::ReadType>},
    {"ReadNumber", Bind<&F::ReadNumber>},
    {"WriteNumber", Bind<&F::WriteNumber>},
    {"ReadString", Bind<&F::ReadString>},
    {"WriteString", Bind<&F::WriteString>},
    {"WriteTableHeader", Bind<&F::WriteTableHeader>},
    {"And", Bind<&F::And>},
    {"Or", Bind<&F::Or>},
};

}  // namespace

// The span views the constant array itself, so it copies nothing and stays valid for the life of
// the program. Overloaded names are not merged: SaveWarpState comes out as three separate rows.
std::span<const ScriptFunctionEntry> ScriptApiFunctions() { return kScriptApi; }

// A global that the state already holds under one of these names is replaced. This matters for
// tonumber and tostring: if Lua's base library is opened first, scripts get the bindings from the
// table; if it is opened afterwards, its own versions win.
void RegisterScriptApi(lua_State* L)
{
    for (const char* type : kScriptUserTypes)
        RegisterScriptObjectType(L, type);
    // Remembers the names entered during this run instead of asking Lua whether the global exists.
    // With a test on the global, a tonumber from the base library would count as an earlier form,
    // and a call with unsuitable arguments would slip through to it instead of raising the
    // binding's error.
    std::set<std::string> registered;
    // SaveWarpState shows the chaining. Its first row becomes a closure with the name alone, its
    // second row (SaveWarpStateValues) holds the first, and its third row holds the second and
    // ends up as the global. A call is checked against the third, then the second, then the first,
    // which raises the error if it does not fit either.
    for (const ScriptFunctionEntry& entry : kScriptApi) {
        // Upvalue 1 is the name that the bindings put in their error messages. It has to be pushed
        // before the earlier form, because upvalues are numbered in push order.
        lua_pushstring(L, entry.name);
        int upvalues = 1;
        // The insertion fails only for a name already entered in this run, so the test and the
        // bookkeeping are one step.
        if (!registered.insert(entry.name).second) {
            // This has to be read before the assignment below overwrites the global. ArgumentError
            // hands a call on when upvalue 2 is a function; a closure with one upvalue has none
            // there and so ends the chain.
            lua_getglobal(L, entry.name);  // the earlier form
            upvalues = 2;
        }
        // Takes the one or two upvalues off the stack and leaves the closure, which the next call
        // pops, so each pass ends at the stack height it began with.
        lua_pushcclosure(L, entry.binding, upvalues);
        // From here an earlier form is reachable through the new closure's upvalue, which also
        // keeps it from being collected.
        lua_setglobal(L, entry.name);
    }
    RegisterScriptClasses(L);
}

// Only the global names are cleared. A function value that a script has stored elsewhere can still
// be called, and tonumber and tostring become nil too, without a return to the base library's
// versions.
void CloseScriptApi(lua_State* L)
{
    // A repeated name is simply set to nil again, which has no further effect. Clearing the global
    // drops the whole chain of forms at once, since the earlier ones hang from the last.
    for (const ScriptFunctionEntry& entry : kScriptApi) {
        lua_pushnil(L);
        lua_setglobal(L, entry.name);
    }
    CloseScriptClasses(L);
}
