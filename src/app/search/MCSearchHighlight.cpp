#include "app/search/MCSearchHighlight.h"

#include <cwctype>

namespace Korvane {

namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

std::wstring HighlightKeyword(const std::wstring& title, const std::wstring& keyword) {
    const auto at = keyword.empty() ? std::wstring::npos : Lower(title).find(Lower(keyword));
    if (at == std::wstring::npos) return EscapeTaggedText(title);
    return EscapeTaggedText(title.substr(0, at)) + L"{c #fe0000}" + EscapeTaggedText(keyword) +
           L"{/c}" + EscapeTaggedText(title.substr(at + keyword.size()));
}

}  // namespace Korvane
