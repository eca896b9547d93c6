// A global hot key: a key grab on the X root window. When the key is
// pressed anywhere on the desktop, WM_HOTKEY (wParam = the id, lParam =
// modifiers in the low word, the virtual-key code in the high word) is
// posted to the window that registered it. Optional at run time: on the
// offscreen backend, or when another program holds the grab, registering
// fails and nothing else changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/Messages.h"

namespace Korvane::platform {

inline constexpr std::uint32_t kHotKeyModAlt = 0x0001;      // MOD_ALT
inline constexpr std::uint32_t kHotKeyModControl = 0x0002;  // MOD_CONTROL
inline constexpr std::uint32_t kHotKeyModShift = 0x0004;    // MOD_SHIFT

// The X key name of a virtual-key code ("r" for 0x52, "F3" for 0x72,
// "space" for 0x20); empty for a code the table does not hold.
std::string VirtualKeyToKeyName(std::uint32_t virtualKey);
// The accelerator text for a grab ("<Alt><Control>r"); empty when the key
// has no name.
std::string HotKeyAccelerator(std::uint32_t modifiers, std::uint32_t virtualKey);

// True when the grab is in place. A window's earlier key under the same id
// is released first. UI thread.
bool RegisterHotKey(HWindow window, int id, std::uint32_t modifiers, std::uint32_t virtualKey);
// Releases the window's key of that id; false when it had none.
bool UnregisterHotKey(HWindow window, int id);

}  // namespace Korvane::platform
