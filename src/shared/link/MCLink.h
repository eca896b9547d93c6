// The link between the main program and the reader, for both programs.
//
// Each program publishes its window under its class (MCLinkNames.h) with a
// platform::WindowLinkServer and reaches the other's window through the
// helpers below; a helper finds the window at the moment of sending and
// sends nothing when there is none. Messages that arrive from the other
// program are handled on the UI thread with platform::IsForeignMessage()
// true: their lParam is a number (a ring offset, flags), never a pointer.
//
// Message 2026 (history synchronisation state) carries in lParam the offset
// of its text in the ring; the receiver calls TakeHistorySyncText. The main
// program's own states never take this way: they travel with their text on
// the UI-thread road (MCFeatureHost::PostHistorySyncState).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/Messages.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCHandOver.h"
#include "shared/link/MCLinkNames.h"
#include "shared/link/MCSharedRing.h"

namespace Korvane {

// Posts to the other program's window of that class; false when none
// answers.
bool PostToProgramWindow(const wchar_t* className, std::uint32_t message,
                         platform::WParam wParam = 0, platform::LParam lParam = 0);

// The text of a WM_COPYDATA (lParam points to its CopyDataStruct): exactly
// cbData / 2 UTF-16LE units (an odd last byte is ignored); empty when there
// are none.
std::wstring TextOfCopyData(platform::LParam lParam);

// Start-up of a second main program: raises the running copy's window,
// waiting until its UI thread has taken the request, and, when the keyword
// is not empty, hands it over (WM_COPYDATA 2032), all within
// kHandOverAnswerMs. Taken when the window took both; NoWindow when no main
// window is there or it went meanwhile; NoAnswer when it did not accept the
// connection, the raise or the keyword in time.
MCHandOverTry HandSearchToRunningCopy(const std::wstring& keyword);

// Reader: writes the record identifier into the ring and posts 2026 (kind,
// the text's offset) to the main window. False when the ring cannot be made
// or no main window answers.
bool PostHistorySyncState(MCSharedRing& ring, HistorySyncKind kind, const std::wstring& recordId);

// Main window, on 2026: the record identifier in the ring slot the message
// names (a multiple of 128 up to 1920; anything else is dropped). False when
// the message is dropped.
bool TakeHistorySyncText(platform::LParam lParam, MCSharedRing& ring, std::wstring* recordId);

}  // namespace Korvane
