// An image file named in a control's image text ("file='…'"). The text has
// no escape for its quote, so a path holding one is refused rather than let
// it end the quoting and add attributes of its own.
#pragma once

#include <string>

namespace Korvane {

// "file='<path>'" followed by `extra` (" dest='…'"), or empty when the path
// is empty or holds a quote.
inline std::wstring ImageFileText(const std::wstring& path, const std::wstring& extra = {}) {
    if (path.empty() || path.find(L'\'') != std::wstring::npos) return {};
    return L"file='" + path + L"'" + extra;
}

}  // namespace Korvane
