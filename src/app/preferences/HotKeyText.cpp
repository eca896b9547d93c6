#include "app/preferences/HotKeyText.h"

#include "base/Strings.h"
#include "platform/core/Text.h"

namespace Korvane {

MCHotKey ParseHotKeyText(const std::wstring& text) {
    std::size_t begin = text.find_first_not_of(L" \r\t\n");
    std::size_t end = text.find_last_not_of(L" \r\t\n");
    const std::wstring trimmed =
        begin == std::wstring::npos ? std::wstring() : text.substr(begin, end - begin + 1);
    MCHotKey hotKey;
    std::size_t start = 0;
    while (start <= trimmed.size()) {
        std::size_t plus = trimmed.find(L'+', start);
        if (plus == std::wstring::npos) plus = trimmed.size();
        const std::wstring part = trimmed.substr(start, plus - start);
        start = plus + 1;
        if (part.empty()) continue;
        if (CompareNoCase(part, L"CTRL") == 0) {
            hotKey.modifiers |= kHotKeyControl;
        } else if (CompareNoCase(part, L"ALT") == 0) {
            hotKey.modifiers |= kHotKeyAlt;
        } else if (CompareNoCase(part, L"SHIFT") == 0) {
            hotKey.modifiers |= kHotKeyShift;
        } else {
            // The first UTF-16 unit: a character beyond the BMP gives its
            // high surrogate, as the stored text's first unit would.
            const std::u16string units = platform::WideToUtf16(part.substr(0, 1));
            hotKey.key = units.empty() ? 0 : units[0];
        }
    }
    return hotKey;
}

}  // namespace Korvane
