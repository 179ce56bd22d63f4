// The argument texts of the game core's command words, from any text: the
// first byte chooses the reader. Nothing may crash or read past the text,
// and the fields read must keep the rules of their word.
#include "game/WordArguments.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 7) {
    case 0:
        WordArguments::FilterColour(text);
        break;
    case 1:
        WordArguments::TextColour(text);
        break;
    case 2:
        if (const auto setting = WordArguments::ProfileSetting(text))
            if (setting->key.empty() || setting->value.empty() || setting->value.find(' ') != std::string::npos)
                std::abort();
        break;
    case 3:
        WordArguments::MsgBoxNumbers(text);
        break;
    case 4:
        if (const int32_t kind = WordArguments::ComicsFrameText(text).kind; kind < 0 || kind > 3)
            std::abort();
        break;
    case 5:
        WordArguments::FrameTime(text);
        break;
    default:
        if (WordArguments::FirstWord(text).size() > text.size())
            std::abort();
        break;
    }
    return 0;
}
