// The address of the service's static pages, as the start-up stores it for
// the pages of the main window.
#pragma once

#include <string>

namespace Korvane {

// The address to keep from the text the service answered: surrounding
// blanks (spaces, tabs, line breaks) removed; empty when what remains is not
// an http or https address with a host, or holds a control character (a
// line break inside would carry whatever follows it into every page and
// request that uses the address).
std::wstring KeptStaticAddress(const std::wstring& text);

}  // namespace Korvane
