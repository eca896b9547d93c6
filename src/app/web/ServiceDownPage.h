// The program's own pages for a page that cannot be shown: the service does
// not answer, or the engine that shows pages ended again as the page came
// back (MCPageRecovery). Each has a short word of why and a "重试" button,
// which calls window.external.BackPrevious (as the store's no-result page
// does for its way back). Written from the program's page template into the
// cache folder, so they show without the network and without the resource
// pack.
#pragma once

#include <string>

namespace Korvane {

enum class MCDownPage {
    Service,  // "ServiceDown.html": the service does not answer
    Page,     // "PageDown.html": the page could not be shown
};

// The pages' file names in the cache folder.
inline constexpr const wchar_t* kServiceDownPageName = L"ServiceDown.html";
inline constexpr const wchar_t* kPageDownPageName = L"PageDown.html";

// Writes the page (through a temporary file) and returns its path; empty
// when it could not be written.
std::wstring WriteServiceDownPage(MCDownPage page = MCDownPage::Service);

// Whether an address shown by a view is that page.
bool IsServiceDownPage(const std::wstring& url, MCDownPage page = MCDownPage::Service);

}  // namespace Korvane
