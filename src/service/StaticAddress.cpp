#include "service/StaticAddress.h"

#include <algorithm>

#include "base/Strings.h"

namespace Korvane {
namespace {

bool IsControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The length of the scheme prefix ("http://" or "https://", any case); 0
// for any other text.
std::size_t SchemeLength(const std::wstring& address) {
    const std::wstring head = Lowered(address.substr(0, 8));
    if (head.rfind(L"http://", 0) == 0) return 7;
    if (head.rfind(L"https://", 0) == 0) return 8;
    return 0;
}

}  // namespace

std::wstring KeptStaticAddress(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(kTrimBlanks);
    if (first == std::wstring::npos) return {};
    const std::size_t last = text.find_last_not_of(kTrimBlanks);
    if (last - first + 1 > kMaxStaticAddressLength) return {};
    const std::wstring address = text.substr(first, last - first + 1);
    const std::size_t scheme = SchemeLength(address);
    if (scheme == 0 || address.size() == scheme) return {};
    // A host must follow the scheme.
    if (address[scheme] == L'/' || address[scheme] == L'?' || address[scheme] == L'#') return {};
    if (std::any_of(address.begin(), address.end(), IsControl)) return {};
    return address;
}

}  // namespace Korvane
