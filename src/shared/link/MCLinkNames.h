// What passes between the main program and the reader: the window classes
// each program finds the other by, the single-instance names, the shared
// blocks and the private messages in both directions with their parameters.
#pragma once

#include <cstdint>

namespace Korvane {

// Window classes; each program publishes its window under its class
// (platform::WindowLinkServer) and finds the other's (platform::RemoteWindow).
inline constexpr const wchar_t* kMainWindowClass = L"TBookForm";
inline constexpr const wchar_t* kReaderWindowClass = L"TBookReaderForm";

// Single-instance locks (platform::SingleInstance).
inline constexpr const wchar_t* kMainInstanceName = L"qelvo@Tomel";
inline constexpr const wchar_t* kReaderInstanceName = L"qelvo@TomelReader";

// Shared blocks: the hand-off block (ZRDataShare) and the ring
// (MCSharedRing).
inline constexpr const wchar_t* kHandOffBlockName = L"X_TomelReader";
inline constexpr const wchar_t* kRingName = L"TomelSharedMemory";

// Both directions: a user has signed in; the receiver reloads its
// signed-in user.
inline constexpr std::uint32_t kMsgReloadUser = 2051;

// Reader -> main window.
inline constexpr std::uint32_t kMsgHistorySyncState = 2026;  // wParam kind, lParam ring offset
inline constexpr std::uint32_t kMsgRestoreMainWindow = 2029;
inline constexpr std::uint32_t kMsgAskForList = 2031;  // answered with WM_COPYDATA
inline constexpr std::uint32_t kMsgReloadShelf = 2044;
inline constexpr std::uint32_t kMsgReloadHistory = 2045;
inline constexpr std::uint32_t kMsgRebuildCategories = 2046;
inline constexpr std::uint32_t kMsgUserInfoChanged = 2057;
inline constexpr std::uint32_t kMsgAskSyncFlags = 2059;  // answered with 2058
// wParam of the WM_COPYDATA that hands a search keyword to the main window.
inline constexpr std::uintptr_t kCopySearchKeyword = 2032;

// Main window (and a second reader started with "-read") -> reader: open
// the book waiting in the hand-off block.
inline constexpr std::uint32_t kMsgOpenHandedBook = 2028;

// Main window -> reader.
inline constexpr std::uint32_t kMsgHotKeyPressed = 2038;
inline constexpr std::uint32_t kMsgUserSignedOut = 2052;
inline constexpr std::uint32_t kMsgReadingSettingsChanged = 2054;
// lParam bit 0 categories, bit 1 bookshelf, bit 2 history merged.
inline constexpr std::uint32_t kMsgSyncFlags = 2058;

// wParam of 2026: what happened to the history record's synchronisation.
enum HistorySyncKind : std::uintptr_t {
    kHistorySyncStarted = 0,
    kHistorySyncQueued = 1,
    kHistorySyncDone = 2,
};

}  // namespace Korvane
