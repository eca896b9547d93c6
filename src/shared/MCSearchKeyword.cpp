#include "shared/MCSearchKeyword.h"

namespace Korvane {

namespace {

std::wstring TrimSet(const std::wstring& text, const wchar_t* set) {
    const auto first = text.find_first_not_of(set);
    if (first == std::wstring::npos) return {};
    const auto last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::wstring MakeBookSearchText(const std::wstring& name, const std::wstring& author) {
    const std::wstring trimmed = TrimSet(author, kSearchBlanks);
    return trimmed.empty() ? name : name + L"+" + trimmed;
}

std::optional<std::wstring> CleanSearchKeyword(const std::wstring& text,
                                               const std::wstring& titlePlaceholder,
                                               const std::wstring& authorPlaceholder) {
    std::wstring keyword = TrimSet(text, kSearchBlanks);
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

}  // namespace Korvane
