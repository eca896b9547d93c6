#include "database/MCSettings.h"

#include "platform/core/Folders.h"
#include "platform/core/IniFile.h"

namespace Korvane {

std::wstring MCSettings::GetDownloadDir()
{
    const std::wstring dataFolder = platform::DataFolder();
    const std::wstring bookFolder = dataFolder.empty() ? std::wstring() : dataFolder + L"/Book/";
    std::wstring folder =
        dataFolder.empty() ? std::wstring()
                           : platform::IniGetString(dataFolder + L"/set.ini", L"General", L"DownloadDir", bookFolder, 512);
    if (folder.empty()) folder = bookFolder;
    while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
    if (!folder.empty()) folder += L'/';
    return folder;
}

}  // namespace Korvane
