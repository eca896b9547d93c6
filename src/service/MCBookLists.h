// The book lists the main window asks the service for without a login: the
// hot books and the books related to a title (the side panel), and keyword
// suggestions while the user types in the search box; and the upload of a
// book found on a novel site, so that the service learns it.
//
// One request per list kind; a new one retires the previous. Replies are
// read on the request thread and handed to the sink there (the window's
// feature posts them on to its window).
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"
#include "service/MCServiceReply.h"

namespace Korvane {

class IBookListSink {
public:
    // Hot books, at the end of every hot-book request that was not retired:
    // none when it failed, its reply was no JSON or held no book.
    virtual void OnHotBooks(std::vector<MCHotBook> books) = 0;
    // Titles related to the last title asked for; only a non-empty list.
    virtual void OnRelatedBooks(std::vector<std::wstring> titles) = 0;
    // The keyword suggestions, emptied first: after every reply (also a
    // failed one) and when the search text becomes empty.
    virtual void OnKeywordSuggestions(std::vector<MCKeywordSuggestion> suggestions) = 0;

protected:
    ~IBookListSink() = default;
};

class MCBookLists : public IWinHttp {
public:
    enum Kind : std::int32_t { kHotBooks = 1, kRelatedBooks = 2, kSuggestions = 3 };

    explicit MCBookLists(IBookListSink& sink);
    // Retires every request still running.
    ~MCBookLists() override;
    MCBookLists(const MCBookLists&) = delete;
    MCBookLists& operator=(const MCBookLists&) = delete;

    // Empty title: the hot books (always a new request). Otherwise the books
    // related to it, unless it equals the last title asked for (ignoring
    // case).
    void RequestBookRelations(const std::wstring& title);
    // The search box's text changed: suggestions for it when its trimmed
    // form changed and suggestions are enabled. An empty text empties the
    // suggestions without a request.
    void RequestKeywordSuggestions(const std::wstring& searchText, bool enabled);
    // Whether RequestKeywordSuggestions ran since the last call; clears the
    // mark.
    bool TakeSuggestionTyped() { return SuggestionTyped.exchange(false); }

    // True while the request of that kind has not returned its reply.
    bool IsRunning(Kind kind);

    // Uploads a book whose information and cover were fetched for a search
    // result (never one opened from the bookshelf); its reply is not read.
    static void UploadBook(const MCBookRecord& book);

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, std::int32_t, double) override {}

private:
    void Replace(MCWinHttp*& slot, Kind kind, const std::wstring& url);
    MCWinHttp*& Slot(std::int32_t kind);

    IBookListSink& sink_;
    ZRLock lock_;
    MCWinHttp* hot_ = nullptr;
    MCWinHttp* related_ = nullptr;
    MCWinHttp* suggestions_ = nullptr;
    std::wstring lastTitle_;
    std::wstring lastSuggestionText_;
    // Set by every RequestKeywordSuggestions.
    std::atomic<bool> SuggestionTyped{false};
};

}  // namespace Korvane
