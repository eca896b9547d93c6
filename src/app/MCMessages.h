// The main window's table of private messages (2026-2059) and timers
// (1001-1011), with the owner of each: the window itself, or the feature
// that takes it (MCFeatureHost). Numbers are per window: the export window,
// the dialogs and the reader keep tables of their own. Those that cross
// between the programs are in shared/link/MCLinkNames.h and listed here
// by name.
//
//  number  handled by                      result
//  2026    window: the reader's history    0
//          sync state (kMsgHistorySyncState), then the history feature
//  2029    window: restore from the reader 0 (kMsgRestoreMainWindow)
//  2031    window: answer the reader's     0 (kMsgAskForList)
//          list request
//  2035    feature: the tray icon's mouse  0
//          message
//  2036    window: newest-chapter tip      0
//          step, then the shelf reloads
//  2043    feature: the searchers reload   0
//  2044    window: shelf reload step       0 (kMsgReloadShelf)
//  2045    window: history reload step     0 (kMsgReloadHistory)
//  2046    feature: category tabs rebuilt  0 (kMsgRebuildCategories)
//  2051    feature: the user reloads       0 (kMsgReloadUser)
//  2053    window: the history page        0
//  2055    window: the notice bar hides    0
//  2057    feature: the user's information 0 (kMsgUserInfoChanged)
//  2059    feature: answers the reader     0 (kMsgAskSyncFlags)
//          with 2058
// Any other number a feature takes is answered by it; the rest go to the
// base router. What a worker or request thread has for a window travels
// with it on the window's or feature's ZRUiLink, not as a number here.
#pragma once

#include <cstdint>

#include "shared/link/MCLinkNames.h"

namespace Korvane {

inline constexpr std::uint32_t kMsgTrayIcon = 2035;  // lParam: the mouse message
inline constexpr std::uint32_t kMsgNewChaptersTip = 2036;
inline constexpr std::uint32_t kMsgReloadSearchers = 2043;
inline constexpr std::uint32_t kMsgShowHistoryPage = 2053;
inline constexpr std::uint32_t kMsgHideNotice = 2055;

// Numbers of the table a feature answers; answered with 0 while none has
// taken them.
inline constexpr bool IsFeatureMessage(std::uint32_t message) {
    return message == kMsgTrayIcon || message == kMsgReloadSearchers ||
           message == kMsgRebuildCategories || message == kMsgReloadUser ||
           message == kMsgUserInfoChanged || message == kMsgAskSyncFlags;
}

// Timers of the main window.
inline constexpr std::uintptr_t kTimerNoticePage = 1004;  // the timers feature's

}  // namespace Korvane
