// The native text box: window class "Edit". A child window of this class
// holds one line of text (or several with ES_MULTILINE) that the user types
// into. On the GTK backend the text lives in a toolkit entry (a text view
// when multi-line) hosted over the parent's painted surface, so that input
// methods, selection, the clipboard and the context menu are the desktop's
// own; on the offscreen backend the window keeps the text itself and edits it
// from WM_CHAR and the editing keys, so that programs can be tested without
// a display.
//
// The window tells its parent about changes with WM_COMMAND: wParam packs
// (0, EN_UPDATE) and then (0, EN_CHANGE), lParam is the edit window. A user
// edit sends both; WM_SETTEXT on a single-line box sends both as well (a
// multi-line box sends nothing for WM_SETTEXT). Before the box is drawn it
// asks the parent for its colours with WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC
// while read-only or disabled): wParam points at an EditColors to fill,
// lParam is the edit window, and a non-zero result means "use them" (for the
// box, its text and caret; a selection shows the two swapped). Without an
// answer the box keeps the desktop's colours.
//
// Lengths and limits are counted in UTF-16 units, as the stored formats and
// the other program count them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/Messages.h"

namespace Korvane::platform {

inline constexpr const wchar_t* kEditClassName = L"Edit";

// Registers the class once per window-system run; true when it is there.
bool RegisterEditClass();

// Messages of the class (and the two the class sends or takes).
inline constexpr std::uint32_t WM_SETFONT =
    0x0030;  // wParam: const Font* (copied), or null for the default
inline constexpr std::uint32_t WM_GETFONT = 0x0031;
inline constexpr std::uint32_t EM_GETSEL = 0x00B0;  // result: MakeLParam(start, end)
inline constexpr std::uint32_t EM_SETSEL = 0x00B1;  // wParam start, lParam end; -1 end: to the end
inline constexpr std::uint32_t EM_GETMODIFY = 0x00B8;
inline constexpr std::uint32_t EM_SETMODIFY = 0x00B9;
inline constexpr std::uint32_t EM_LIMITTEXT = 0x00C5;  // wParam: UTF-16 units; 0: the largest limit
inline constexpr std::uint32_t EM_SETPASSWORDCHAR =
    0x00CC;  // wParam: the character; 0: show the text
inline constexpr std::uint32_t EM_SETREADONLY = 0x00CF;
inline constexpr std::uint32_t EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr std::uint32_t EM_SETMARGINS =
    0x00D3;  // wParam EC_* bits, lParam MakeLParam(left, right)
inline constexpr std::uint32_t EM_GETLIMITTEXT = 0x00D5;

inline constexpr WParam EC_LEFTMARGIN = 0x1;
inline constexpr WParam EC_RIGHTMARGIN = 0x2;

// Styles (low word of the window style).
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_PASSWORD = 0x0020;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr std::uint32_t ES_READONLY = 0x0800;
inline constexpr std::uint32_t ES_NUMBER = 0x2000;

// Notification codes (high word of WM_COMMAND's wParam).
inline constexpr std::uint16_t EN_CHANGE = 0x0300;
inline constexpr std::uint16_t EN_UPDATE = 0x0400;
inline constexpr std::uint16_t EN_MAXTEXT = 0x0501;

// Limit of a box that was never limited, and of EM_LIMITTEXT 0.
inline constexpr int kEditDefaultLimit = 30000;
inline constexpr int kEditLargestLimit = 0x7FFFFFFE;

// Filled by the parent in answer to WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC.
struct EditColors {
    std::uint32_t textColor = 0xFF000000u;  // ARGB
    std::uint32_t backColor = 0xFFFFFFFFu;  // ARGB; the box's background
    bool transparentText = true;            // text drawn without its own background
};

// True when the edit window is backed by a toolkit widget (GTK backend).
bool IsEditNative(HWindow edit);
// The selected range in UTF-16 units (start <= end).
bool GetEditSelection(HWindow edit, int* start, int* end);

}  // namespace Korvane::platform
