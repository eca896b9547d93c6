#include "app/search/MCSearchKeyword.h"

#include <cwctype>

#include "platform/gui/Render.h"

namespace Korvane {

namespace {

std::wstring TrimSet(const std::wstring& text, const std::wstring& set) {
    const auto first = text.find_first_not_of(set);
    if (first == std::wstring::npos) return {};
    const auto last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

std::optional<std::wstring> CleanSearchKeyword(const std::wstring& text,
                                               const std::wstring& titlePlaceholder,
                                               const std::wstring& authorPlaceholder) {
    std::wstring keyword = TrimSet(text, L" \r\t\n");
    keyword = TrimSet(keyword, L"《");
    keyword = TrimSet(keyword, L"》");
    if (keyword.empty() || keyword == titlePlaceholder || keyword == authorPlaceholder) {
        return std::nullopt;
    }
    const auto plus = keyword.find(L'+');
    if (plus != std::wstring::npos) keyword.resize(plus);
    if (keyword.empty()) return std::nullopt;
    return keyword;
}

std::wstring EscapeTaggedText(const std::wstring& text) {
    return platform::EscapeHtmlText(text);
}

std::wstring HighlightKeyword(const std::wstring& title, const std::wstring& keyword) {
    const auto at = keyword.empty() ? std::wstring::npos : Lower(title).find(Lower(keyword));
    if (at == std::wstring::npos) return EscapeTaggedText(title);
    return EscapeTaggedText(title.substr(0, at)) + L"{c #fe0000}" + EscapeTaggedText(keyword) +
           L"{/c}" + EscapeTaggedText(title.substr(at + keyword.size()));
}

}  // namespace Korvane
