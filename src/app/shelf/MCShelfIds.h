// Class ids, notification types and image resources of the bookshelf page:
// the shelf grid, the recent-reading strip and the category list of the
// category manager.
#pragma once

// Download states of a shelf book: MCDownState (the book table's DownState).
#include "sites/MCBookDLMgr.h"

namespace Korvane {

// Notifications the rows send to the window (sender = the row).
inline constexpr int kNotifySlugItemOpen = 27;
inline constexpr int kNotifyShelfItemOpen = 30;
inline constexpr int kNotifyShelfItemDelete = 31;
inline constexpr int kNotifyShelfItemExport = 32;
inline constexpr int kNotifyShelfItemFocus = 33;
inline constexpr int kNotifyShelfItemBlur = 34;

// Images of the shelf (PNG resources of the main program).
inline constexpr int kImgBookIcon = 303;
inline constexpr int kImgRowHot = 307;
inline constexpr int kImgCategoryIcon = 329;
inline constexpr int kImgCoverFrame = 331;
inline constexpr int kImgCoverFocus = 332;
inline constexpr int kImgShelfBoard = 333;
inline constexpr int kImgItemButtons = 341;
inline constexpr int kImgUpdateBadge = 342;
inline constexpr int kImgDownFailed = 354;
inline constexpr int kImgProgressLabel = 355;
inline constexpr int kImgDownRunning = 356;
inline constexpr int kImgDownWaiting = 357;
inline constexpr int kImgSortRowSelected = 166;
inline constexpr int kImgSerialBadge = 164;
// The drawn cover of a book without a cover file (the title is written on it).
inline constexpr int kImgNoCover = 358;
// The pop-ups: the default cover of the update tip and the sync tip's back.
inline constexpr int kImgTipCover = 359;
inline constexpr int kImgSyncTipBack = 145;

// Name of the category that shows every book.
inline constexpr const wchar_t* kShelfAllCategory = L"全部";

}  // namespace Korvane
