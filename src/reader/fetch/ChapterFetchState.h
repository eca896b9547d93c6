// What the reading view keeps of its chapter fetch: the chapter file the
// fetch claimed, the book it fetches for (named on the error page) and
// whether the request is being retired. Any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace Korvane {

class ChapterFetchState {
public:
    struct Book {
        std::wstring name, author, siteId, storyId;
    };

    void NoteBook(Book book);
    Book NotedBook() const;

    // The chapter file the fetch is writing; empty when none.
    void SetClaimedPath(const std::wstring& path);
    std::wstring ClaimedPath() const;
    // The claimed path, which is no longer held here.
    std::wstring TakeClaimedPath();

    // The request is being retired: its failure is none to show.
    void SetStopping(bool stopping);
    bool Stopping() const;

private:
    mutable std::mutex fileMutex_;
    std::wstring claimedPath_;
    mutable std::mutex bookMutex_;
    Book book_;
    std::atomic<bool> stopping_{false};
};

}  // namespace Korvane
