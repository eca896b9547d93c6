// Private messages of the main window (2025-2059). Those that cross between
// the programs are in link/MCLinkNames.h; these stay inside the main program.
#pragma once

#include <cstdint>

#include "app/link/MCLinkNames.h"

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

}  // namespace Korvane
