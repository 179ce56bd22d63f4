#pragma once
#include <lua5.1/lua.hpp>

#include <cstdint>
#include <span>
#include <vector>

// One argument the engine hands to a script function.
struct LuaArgument {
    enum class Kind { Number, String, Pointer };
    Kind kind;
    double number = 0;
    const char* text = nullptr;
    void* pointer = nullptr;

    static LuaArgument Number(double value) { return {Kind::Number, value}; }
    static LuaArgument Flag(bool value) { return {Kind::Number, value ? 1.0 : 0.0}; }
    static LuaArgument String(const char* value) { return {Kind::String, 0, value ? value : ""}; }
    // A plain userdata holding the pointer, as the scripts' dialect passed opaque values.
    static LuaArgument Pointer(void* value) { return {Kind::Pointer, 0, nullptr, value}; }
};

// What came back from a script function.
struct LuaAnswer {
    bool called = false;     // false: the value found was not a function, nothing ran
    int status = 0;          // the dialect's status of the protected call
    bool isNil = true;       // the first result is nil (or false)
    bool isNumber = false;   // the first result is a number or reads as one (true counts as 1)
    bool isNumberValue = false;  // the first result is a number itself, not a numeric string
    double number = 0;

    bool Failed() const { return called && status != 0; }
    bool NonZeroNumber() const { return called && status == 0 && isNumber && number != 0; }
};

// Calls global (when field is null) or the field of the table global, with the
// arguments, protected, for results 0 or 1. An error while the engine looks
// the function up throws CLuaException (LuaErrorHook.h); an error inside the
// function is reported and shows in the answer's status.
LuaAnswer CallLuaFunction(lua_State* L, const char* global, const char* field,
                          std::span<const LuaArgument> arguments, int results);
