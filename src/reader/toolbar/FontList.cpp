#include "reader/toolbar/FontList.h"

#include <algorithm>
#include <cwctype>

namespace Korvane {
namespace {

constexpr wchar_t kYaHei[] = L"微软雅黑";
constexpr wchar_t kSongTi[] = L"宋体";

bool AgreeOverShorter(const std::wstring& a, const std::wstring& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

int FindAgreeing(const std::vector<std::wstring>& items, const std::wstring& wanted) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (AgreeOverShorter(items[i], wanted)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void AddFontFamily(std::vector<std::wstring>& names, const std::wstring& family) {
    std::wstring name = !family.empty() && family[0] == L'@' ? family.substr(1) : family;
    if (name.empty()) return;
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(std::move(name));
}

std::vector<std::wstring> OrderFontNames(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> items;
    bool yaHei = false, songTi = false;
    for (const std::wstring& name : names) {
        if (name == kYaHei) {
            yaHei = true;
        } else if (name == kSongTi) {
            songTi = true;
        } else if (static_cast<unsigned>(name[0]) < 256) {
            items.push_back(name);
        } else {
            items.insert(items.begin(), name);
        }
    }
    if (songTi) items.insert(items.begin(), kSongTi);
    if (yaHei) items.insert(items.begin(), kYaHei);
    return items;
}

int FindFontItem(const std::vector<std::wstring>& items, const std::wstring& wanted) {
    const int found = FindAgreeing(items, wanted);
    return found >= 0 ? found : FindAgreeing(items, kSongTi);
}

}  // namespace Korvane
