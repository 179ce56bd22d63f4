// The in-game interface's command words from any text: the first word is the
// command, the rest its argument. Nothing may crash, whatever the numbers and
// names say.
#include "fuzz/FuzzCore.h"
#include "game/AdventureInterface.h"

#include <string>

namespace {

CAdventureInterface& Hud()
{
    static CAdventureInterface* hud = [] {
        InstallFuzzCore();
        return new CAdventureInterface(1024, 768);
    }();
    return *hud;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t space = input.find(' ');
    const std::string word = input.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : input.substr(space + 1);
    // Texts reach the interface as C strings.
    if (word.find('\0') != std::string::npos || argument.find('\0') != std::string::npos)
        return 0;
    Hud().ExecuteCommand(word.c_str(), argument.c_str());
    return 0;
}
