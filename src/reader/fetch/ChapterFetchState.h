// What the reading view keeps of its chapter fetch: the chapter file the
// fetch claimed and the book it fetches for (named on the error page). UI
// thread only: the fetcher's reports reach the view through its relay
// (shared/MCUiRelays.h), which runs them on the UI thread, never on the
// request thread.
#pragma once

#include <string>
#include <utility>

namespace Korvane {

class ChapterFetchState {
public:
    struct Book {
        std::wstring name, author, siteId, storyId;
    };

    void NoteBook(Book book) { book_ = std::move(book); }
    const Book& NotedBook() const { return book_; }

    // The chapter file the fetch is writing; empty when none.
    void SetClaimedPath(const std::wstring& path) { claimedPath_ = path; }
    const std::wstring& ClaimedPath() const { return claimedPath_; }
    // The claimed path, which is no longer held here.
    std::wstring TakeClaimedPath() { return std::exchange(claimedPath_, std::wstring()); }

private:
    std::wstring claimedPath_;
    Book book_;
};

}  // namespace Korvane
