// Every file and folder name the two programs derive, built here so that
// both agree on the layout of the installation and of the user's data
// folder. Folder names end with '/', file names do not; every name is empty
// when its root is unknown. Nothing here creates anything.
#pragma once

#include <string>

namespace Korvane {

// The folder of the running program, with a trailing '/'.
std::wstring GetProgramFolder();
std::wstring GetMainProgramPath();       // program folder + "tomel"
std::wstring GetReaderProgramPath();     // program folder + "tomelreader"
std::wstring GetUpdaterPath();           // program folder + "tomelUpdater"
std::wstring GetTemplateDatabasePath();  // program folder + "idata.dll"
std::wstring GetResourcePackPath();      // program folder + "BookResource.dll"

// The user's data folder ($TOMEL_DATA_DIR, else $XDG_DATA_HOME/qelvo, else
// ~/.local/share/qelvo), with a trailing '/'.
std::wstring GetDataFolder();
std::wstring GetSettingsIniPath();        // data folder + "set.ini"
std::wstring GetUserDatabasePath();       // data folder + "idata.dll"
std::wstring GetBookFolder();             // data folder + "Book/"
std::wstring GetModelFolder();            // data folder + "model/"
std::wstring GetCacheFolder();            // data folder + "Cache/"
std::wstring GetSearchLoadingPagePath();  // model folder + "search_loading.html"
std::wstring GetReadHistoryPagePath();    // model folder + "read_jilu.html"
std::wstring GetSearchNonePagePath();     // model folder + "search_none.html"
std::wstring GetSearchIndexPagePath();    // model folder + "search_index.html"
std::wstring GetCategoryPagePath();       // model folder + "category.html"
std::wstring GetRankPagePath();           // model folder + "rank.html"

}  // namespace Korvane
