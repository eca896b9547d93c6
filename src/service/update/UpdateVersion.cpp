#include "service/update/UpdateVersion.h"

#include <string_view>

namespace Korvane {
namespace {

std::wstring_view Trimmed(std::wstring_view text) {
    const auto blank = [](wchar_t c) {
        return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
    };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The next part of `rest` (up to a '.'), removed from it.
std::wstring_view NextPart(std::wstring_view& rest) {
    const std::size_t dot = rest.find(L'.');
    std::wstring_view part = rest.substr(0, dot);
    rest = dot == std::wstring_view::npos ? std::wstring_view() : rest.substr(dot + 1);
    return part;
}

int CompareParts(std::wstring_view a, std::wstring_view b) {
    // Leading zeros do not count; then the longer run of digits is larger.
    std::size_t da = 0, db = 0;
    while (da < a.size() && a[da] >= L'0' && a[da] <= L'9') ++da;
    while (db < b.size() && b[db] >= L'0' && b[db] <= L'9') ++db;
    std::wstring_view na = a.substr(0, da), nb = b.substr(0, db);
    while (!na.empty() && na.front() == L'0') na.remove_prefix(1);
    while (!nb.empty() && nb.front() == L'0') nb.remove_prefix(1);
    if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
    if (const int c = na.compare(nb); c != 0) return c < 0 ? -1 : 1;
    const int c = a.substr(da).compare(b.substr(db));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int CompareVersions(const std::wstring& a, const std::wstring& b) {
    std::wstring_view ra = Trimmed(a), rb = Trimmed(b);
    while (!ra.empty() || !rb.empty()) {
        const std::wstring_view pa = NextPart(ra), pb = NextPart(rb);
        if (const int c = CompareParts(pa, pb); c != 0) return c;
    }
    return 0;
}

std::wstring MajorMinorOf(const std::wstring& version) {
    const std::size_t first = version.find(L'.');
    if (first == std::wstring::npos) return version;
    const std::size_t second = version.find(L'.', first + 1);
    return second == std::wstring::npos ? version : version.substr(0, second);
}

}  // namespace Korvane
