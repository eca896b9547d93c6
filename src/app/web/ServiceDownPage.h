// The program's own page for a service that cannot be reached: a short
// word that the service does not answer and a "重试" button, which calls
// window.external.BackPrevious (as the store's no-result page does for its
// way back). Written from the program's page template into the cache
// folder, so it shows without the network and without the resource pack.
#pragma once

#include <string>

namespace Korvane {

// The page's file name in the cache folder.
inline constexpr const wchar_t* kServiceDownPageName = L"ServiceDown.html";

// Writes the page (through a temporary file) and returns its path; empty
// when it could not be written.
std::wstring WriteServiceDownPage();

// Whether an address shown by a view is that page.
bool IsServiceDownPage(const std::wstring& url);

}  // namespace Korvane
