// The reading view's error page (template HTML 603) in the cache folder: it
// names the book, every value as text, and says why no page of the book is
// shown.
#pragma once

#include <string>

namespace Korvane {

enum class ReaderErrorCause {
    SiteFailed,    // the book's site could not be read: a search on another site is offered
    PageNotShown,  // the reading page itself could not be shown: 刷新 opens it again
};

struct ReaderErrorBook {
    std::wstring name, author, siteId, storyId;
};

// Writes the page (through a temporary file) and returns its path; empty when
// it could not be written.
std::wstring WriteReaderErrorPage(const ReaderErrorBook& book, ReaderErrorCause cause);

}  // namespace Korvane
