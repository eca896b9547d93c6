// The tooltip window class. A window of class kTooltipClassName is a small
// top-level pop-up that shows the text of one of its tools next to the mouse
// pointer. It is driven by messages, with lParam pointing at a ToolInfo:
//
//   TTM_ADDTOOLW       registers a tool (key: window + id); returns 1
//   TTM_DELTOOLW       removes a tool
//   TTM_SETTOOLINFOW   replaces a tool's text and rectangle
//   TTM_UPDATETIPTEXTW replaces a tool's text
//   TTM_TRACKACTIVATE  wParam 1: shows the tool's tip below-right of the
//                      pointer (kept inside the work area); 0: hides it
//   TTM_SETMAXTIPWIDTH lParam = width in pixels; longer texts wrap; returns
//                      the previous width (-1 = no limit)
//   TTM_ACTIVATE       wParam 0 hides the tip and keeps it hidden
//   TTM_POP            hides the tip
//
// The window paints a pale background, a 1-pixel border and the text in the
// default GUI font.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/Messages.h"

namespace Korvane::platform {

inline constexpr const wchar_t* kTooltipClassName = L"tooltips_class32";

inline constexpr std::uint32_t TTS_ALWAYSTIP = 0x01;
inline constexpr std::uint32_t TTS_NOPREFIX = 0x02;

inline constexpr std::uint32_t TTF_IDISHWND = 0x0001;
inline constexpr std::uint32_t TTF_SUBCLASS = 0x0010;
inline constexpr std::uint32_t TTF_TRACK = 0x0020;
inline constexpr std::uint32_t TTF_ABSOLUTE = 0x0080;

inline constexpr std::uint32_t TTM_ACTIVATE = WM_USER + 1;
inline constexpr std::uint32_t TTM_TRACKACTIVATE = WM_USER + 17;
inline constexpr std::uint32_t TTM_TRACKPOSITION = WM_USER + 18;
inline constexpr std::uint32_t TTM_SETMAXTIPWIDTH = WM_USER + 24;
inline constexpr std::uint32_t TTM_POP = WM_USER + 28;
inline constexpr std::uint32_t TTM_ADDTOOLW = WM_USER + 50;
inline constexpr std::uint32_t TTM_DELTOOLW = WM_USER + 51;
inline constexpr std::uint32_t TTM_SETTOOLINFOW = WM_USER + 54;
inline constexpr std::uint32_t TTM_UPDATETIPTEXTW = WM_USER + 57;

// A tool. `size` is kept for the framework's bookkeeping (44 on the classic
// system); it is not checked.
struct ToolInfo {
    std::uint32_t size = 44;
    std::uint32_t flags = 0;  // TTF_*
    HWindow window = nullptr;
    std::uintptr_t id = 0;  // with TTF_IDISHWND: a window handle value
    Rect rect;              // area of the tool in the window's client coordinates
    void* instance = nullptr;
    std::wstring text;
};

// Ensures the tooltip class is registered (InitWindowSystem does it).
bool RegisterTooltipClass();

// Test and diagnostics helpers: the text currently shown (empty when hidden).
std::wstring GetTooltipShownText(HWindow tooltip);

}  // namespace Korvane::platform
