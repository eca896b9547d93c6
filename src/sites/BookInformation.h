// What a book's information page says about the book, read with the site's
// rules and stored in the book's row.
#pragma once

#include <string>

#include "sites/SitePage.h"

namespace Korvane {

class ZRStory;

struct MCBookInformation {
    std::wstring Title;
    std::wstring Author;
};

// Parses the page with `story`'s rules and stores name, author, introduction
// and newest chapter (under the book's id, or a new one for a new book), the
// state, and the chapter-list folder when the page names one.
MCBookInformation StoreBookInformation(ZRStory& story, const std::wstring& siteId,
                                       const std::wstring& storyId, const SitePage& page);

}  // namespace Korvane
