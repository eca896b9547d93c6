#include "base/DeploySettings.h"

#include <cstdlib>

#include "platform/core/Folders.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace Korvane {

std::wstring GetDeploySetting(const char* envName, const wchar_t* key) {
    if (const char* value = std::getenv(envName)) return platform::Utf8ToWide(value);
    const std::wstring folder = platform::ProgramFolder();
    if (folder.empty()) return std::wstring();
    return platform::IniGetString(folder + L"/deploy.ini", L"Deploy", key, L"");
}

}  // namespace Korvane
