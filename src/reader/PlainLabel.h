// Text for a label of the reader's layouts: a label draws "&" as the mark of
// the next letter, so each one is doubled and names show as they are.
#pragma once

#include <string>

namespace Korvane {

inline std::wstring AsPlainLabel(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'&') out += L'&';
        out += c;
    }
    return out;
}

}  // namespace Korvane
