// The paged viewer's command words from any text: each line is a command,
// its first word the command and the rest its argument text. Pages and
// elements are declared, shown, turned and changed; nothing may crash,
// whatever the names, numbers and lengths say.
#include "fuzz/FuzzCore.h"
#include "ui/KeyboardQueue.h"
#include "ui/MediaViewer2Interface.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InstallFuzzCore();
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Texts reach the viewer as C strings.
    if (input.find('\0') != std::string::npos)
        return 0;
    {
        CMediaViewer2Interface viewer;
        viewer.Create("");
        std::istringstream lines(input);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t space = line.find(' ');
            const std::string word = line.substr(0, space);
            if (space == std::string::npos)
                viewer.ExecuteCommand(word.c_str(), nullptr);
            else
                viewer.ExecuteCommand(word.c_str(), line.c_str() + space + 1);
            viewer.Update(0);
        }
    }
    CKeyboardQueue::Destroy();
    return 0;
}
