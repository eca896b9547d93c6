#include "database/MCSettings.h"

#include "base/Paths.h"
#include "platform/core/IniFile.h"

namespace Korvane {

std::wstring MCSettings::GetDownloadDir() {
    const std::wstring bookFolder = GetBookFolder();
    if (bookFolder.empty()) return std::wstring();  // no data folder
    std::wstring folder =
        platform::IniGetString(GetSettingsIniPath(), L"General", L"DownloadDir", bookFolder, 512);
    if (folder.empty()) folder = bookFolder;
    while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
    if (!folder.empty()) folder += L'/';
    return folder;
}

}  // namespace Korvane
