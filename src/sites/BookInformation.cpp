#include "sites/BookInformation.h"

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "sites/ZRStory.h"

namespace Korvane {

MCBookInformation StoreBookInformation(ZRStory& story, const std::wstring& siteId,
                                       const std::wstring& storyId, const SitePage& page) {
    MCBookInformation info{story.ParseTitle(page), story.ParseAuthor(page)};
    const std::wstring intro = story.ParseIntro(page);
    const std::wstring last = story.ParseLastInfo(page);
    MCBookDataBase& db = MCBookDataBase::Instance();
    MCBookRecord book;
    db.GetBook(siteId, storyId, book);
    const std::wstring id = book.ID.empty() ? NewGuidString() : book.ID;
    db.SaveBookInfo(siteId, storyId, id, L"", info.Title, info.Author, intro, last, L"");
    db.SetStoryState(siteId, storyId, story.ParseState(page));
    const std::wstring folder = story.ParseVolumnUrlFromHome(page);
    if (!folder.empty()) db.SetStoryVolumnURLFromHome(siteId, storyId, folder);
    return info;
}

}  // namespace Korvane
