// The address of the service's static pages, as the start-up stores it for
// the pages of the main window.
#pragma once

#include <cstddef>
#include <string>

namespace Korvane {

// The longest address kept, in characters. The address goes into every page
// and request of the store; a longer answer is not an address.
inline constexpr std::size_t kMaxStaticAddressLength = 2048;

// The address to keep from the text the service answered: surrounding
// blanks (spaces, tabs, line breaks) removed; empty when what remains is not
// an http or https address with a host, is longer than
// kMaxStaticAddressLength, or holds a control character (a line break inside
// would carry whatever follows it into every page and request that uses the
// address).
std::wstring KeptStaticAddress(const std::wstring& text);

}  // namespace Korvane
