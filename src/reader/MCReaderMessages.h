// The reader window's table of private messages (2026-2059), with what each
// does. Numbers are per window: the main window keeps its own table
// (app/MCMessages.h). Those that cross between the programs are in
// shared/link/MCLinkNames.h and listed here by name.
//
//  number  sent by                          the reader window
//  2028    the main window, or a second     opens the book waiting in the
//          reader started with "-read"      hand-off block (kMsgOpenHandedBook)
//  2030    itself, after a page is added    shows page wParam of its list
//  2033    itself, at the first show        opens the local file or refreshes
//  2037    itself, or a second reader       enters local reading, then as 2033
//          started with "-localread"
//  2038    the main window's hot key        minimises (kMsgHotKeyPressed)
//  2051    the main window                  reloads its user (kMsgReloadUser)
//  2052    the main window                  forgets its user (kMsgUserSignedOut)
//  2054    the main window                  reloads the reading settings
//                                           (kMsgReadingSettingsChanged)
//  2058    the main window                  notes what is merged (kMsgSyncFlags)
// What a worker or request thread has for the window travels with it on the
// window's ZRUiLink, not as a number here.
#pragma once

#include <cstdint>

#include "shared/link/MCLinkNames.h"

namespace Korvane {

inline constexpr std::uint32_t kMsgShowPage = 2030;
inline constexpr std::uint32_t kMsgLocalOrRefresh = 2033;
inline constexpr std::uint32_t kMsgLocalRead = 2037;

}  // namespace Korvane
