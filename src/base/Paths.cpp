#include "base/Paths.h"

#include "base/Files.h"
#include "platform/core/Folders.h"

namespace Korvane {

namespace {

std::wstring Under(const std::wstring& root, const wchar_t* name) {
    return root.empty() ? std::wstring() : root + name;
}

}  // namespace

std::wstring GetProgramFolder() {
    return GetFullFolderOfPath(GetModulePath());
}

std::wstring GetMainProgramPath() {
    return Under(GetProgramFolder(), L"tomel");
}

std::wstring GetReaderProgramPath() {
    return Under(GetProgramFolder(), L"tomelreader");
}

std::wstring GetUpdaterPath() {
    return Under(GetProgramFolder(), L"tomelUpdater");
}

std::wstring GetTemplateDatabasePath() {
    return Under(GetProgramFolder(), L"idata.dll");
}

std::wstring GetResourcePackPath() {
    return Under(GetProgramFolder(), L"BookResource.dll");
}

std::wstring GetDataFolder() {
    std::wstring folder = platform::DataFolder();
    if (folder.empty()) {
        return {};
    }
    return folder.back() == L'/' ? folder : folder + L'/';
}

std::wstring GetSettingsIniPath() {
    return Under(GetDataFolder(), L"set.ini");
}

std::wstring GetUserDatabasePath() {
    return Under(GetDataFolder(), L"idata.dll");
}

std::wstring GetBookFolder() {
    return Under(GetDataFolder(), L"Book/");
}

std::wstring GetModelFolder() {
    return Under(GetDataFolder(), L"model/");
}

std::wstring GetCacheFolder() {
    return Under(GetDataFolder(), L"Cache/");
}

std::wstring GetSearchLoadingPagePath() {
    return Under(GetModelFolder(), L"search_loading.html");
}

std::wstring GetReadHistoryPagePath() {
    return Under(GetModelFolder(), L"read_jilu.html");
}

std::wstring GetSearchNonePagePath() {
    return Under(GetModelFolder(), L"search_none.html");
}

std::wstring GetSearchIndexPagePath() {
    return Under(GetModelFolder(), L"search_index.html");
}

std::wstring GetCategoryPagePath() {
    return Under(GetModelFolder(), L"category.html");
}

std::wstring GetRankPagePath() {
    return Under(GetModelFolder(), L"rank.html");
}

}  // namespace Korvane
