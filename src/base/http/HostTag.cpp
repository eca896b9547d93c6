#include "base/http/HostTag.h"

#include <cstdlib>

#include "platform/core/Folders.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace Korvane {

std::wstring GetHostTag() {
    if (const char* env = std::getenv("TOMEL_HOST_TAG")) return platform::Utf8ToWide(env);
    const std::wstring folder = platform::ProgramFolder();
    if (folder.empty()) return std::wstring();
    return platform::IniGetString(folder + L"/deploy.ini", L"Deploy", L"HostTag", L"");
}

}  // namespace Korvane
