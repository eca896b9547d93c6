// The hot-key text of the settings ("ALT+R", "ctrl+shift+q"): modifier
// names and one key joined by '+'.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane {

inline constexpr std::uint32_t kHotKeyAlt = 0x0001;      // MOD_ALT
inline constexpr std::uint32_t kHotKeyControl = 0x0002;  // MOD_CONTROL
inline constexpr std::uint32_t kHotKeyShift = 0x0004;    // MOD_SHIFT

struct MCHotKey {
    std::uint32_t modifiers = 0;  // kHotKey* bits
    std::uint32_t key = 0;        // virtual-key code; 0 when the text names none
};

// Trims blanks, CR, tab and LF at both ends and splits at every '+'. "CTRL",
// "ALT" and "SHIFT" (whole parts, any case) add their modifier; any other
// part sets the key to its first UTF-16 unit unchanged (no case change: "r"
// is 0x72); the last such part wins. Empty parts are skipped.
MCHotKey ParseHotKeyText(const std::wstring& text);

}  // namespace Korvane
