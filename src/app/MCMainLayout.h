// Controls of the main window's layout ("Tomel" of resource 129) that the
// window and its features refer to by id.
#pragma once

namespace Korvane {

// The program's layout resource; the main window is its window "Tomel".
inline constexpr unsigned kMainLayoutResource = 129;

enum TomelControlId : int {
    kIdMaximizeButton = 103,
    kIdRestoreButton = 104,
    kIdVersionLabel = 108,
    kIdSearchEdit = 111,
    kIdCategoryTabs = 113,
    kIdBookShelf = 114,
    kIdSortByRead = 124,
    kIdRankWeb = 132,
    kIdCategoryWeb = 133,
    kIdHistoryList = 138,
    kIdBookPageWeb = 155,
    kIdNoticeBar = 157,
    kIdLogo = 158,
    kIdRootLayout = 216,
    kIdTodayOption = 217,
    kIdMainTabs = 247,
    kIdRecentStrip = 249,
    kIdExactSearch = 258,
    kIdStartWeb = 281,
    kIdHistoryPage = 302,
    kIdSearchTitle = 280,
    kIdSearchResults = 282,
    kIdSearchStatePage = 285,
    kIdSearchPage = 303,
    kIdBookPage = 304,
};

}  // namespace Korvane
