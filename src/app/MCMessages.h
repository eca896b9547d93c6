// The main window's table of private messages (2025-2059) and timers
// (1001-1011), with the owner of each: the window itself, or the feature
// that takes it (MCFeatureHost). Numbers are per window: the export window,
// the dialogs and the reader keep tables of their own. Those that cross
// between the programs are in shared/link/MCLinkNames.h and listed here
// by name.
//
//  number  handled by                      result
//  2025    features: search and download   the feature's; else the base
//          events (wParam 3-6); wParam 6,
//          a start page's reply, is the
//          store pages'
//  2026    window: history sync state      0
//          (kMsgHistorySyncState), then the history feature
//  2029    window: restore from the reader 0 (kMsgRestoreMainWindow)
//  2031    window: answer the reader's     0 (kMsgAskForList)
//          list request
//  2034    feature: keyword suggestions    0
//  2035    feature: the tray icon's mouse  0
//          message
//  2036    window: newest-chapter tip      0
//          step, then the shelf reloads
//  2043    feature: the searchers reload   0
//  2044    window: shelf reload step       0 (kMsgReloadShelf)
//  2045    window: history reload step     0 (kMsgReloadHistory)
//  2046    feature: category tabs rebuilt  0 (kMsgRebuildCategories)
//  2050    feature: advert pop-up          0
//  2051    feature: the user reloads       0 (kMsgReloadUser)
//  2053    window: the history page        0
//  2055    window: the notice bar hides    0
//  2056    feature: cache reminder         0
//  2057    feature: the user's information 0 (kMsgUserInfoChanged)
//  2059    window: answers the reader      0 (kMsgAskSyncFlags)
//          with 2058
//  2060    feature: the user's record      0 (kMsgUserAreaChanged)
//          changed, the account area redraws
// Any other number a feature takes is answered by it; the rest go to the
// base router.
#pragma once

#include <cstdint>

#include "shared/link/MCLinkNames.h"

namespace Korvane {

inline constexpr std::uint32_t kMsgEngineEvent = 2025;  // wParam 3-6: search and download events
inline constexpr std::uint32_t kMsgShowSuggestions = 2034;
inline constexpr std::uint32_t kMsgTrayIcon = 2035;  // lParam: the mouse message
inline constexpr std::uint32_t kMsgShowUpdateTip = 2036;
inline constexpr std::uint32_t kMsgReloadSearchers = 2043;
inline constexpr std::uint32_t kMsgShowAdvert = 2050;
inline constexpr std::uint32_t kMsgShowHistoryPage = 2053;
inline constexpr std::uint32_t kMsgHideNotice = 2055;
inline constexpr std::uint32_t kMsgCacheReminder = 2056;
inline constexpr std::uint32_t kMsgUserAreaChanged = 2060;

// Numbers of the table a feature answers; answered with 0 while none has
// taken them.
inline constexpr bool IsFeatureMessage(std::uint32_t message) {
    return message == kMsgShowSuggestions || message == kMsgTrayIcon ||
           message == kMsgReloadSearchers || message == kMsgRebuildCategories ||
           message == kMsgShowAdvert || message == kMsgReloadUser || message == kMsgCacheReminder ||
           message == kMsgUserInfoChanged;
}

// Timers of the main window.
inline constexpr std::uintptr_t kTimerNoticePage = 1004;  // the timers feature's

}  // namespace Korvane
