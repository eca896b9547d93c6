#include "service/MCBookLists.h"

#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "service/ServiceRequests.h"
#include "sites/PendingRequest.h"

namespace Korvane {

MCBookLists::MCBookLists(IBookListSink& sink) : sink_(sink) {
    ZRSingleton<MCWinHttpManager>::Instance();
}

MCBookLists::~MCBookLists() {
    DetachPendingRequest(lock_, hot_);
    DetachPendingRequest(lock_, related_);
    DetachPendingRequest(lock_, suggestions_);
}

MCWinHttp*& MCBookLists::Slot(std::int32_t kind) {
    return kind == kHotBooks ? hot_ : kind == kRelatedBooks ? related_ : suggestions_;
}

void MCBookLists::Replace(MCWinHttp*& slot, Kind kind, const std::wstring& url) {
    DetachPendingRequest(lock_, slot);
    MCWinHttp* request = NewServiceRequest(this, kind);
    {
        ZRAutoLock guard(lock_);
        slot = request;
    }
    ZRSingleton<MCWinHttpManager>::Instance().Start(request, url);
}

void MCBookLists::RequestBookRelations(const std::wstring& title) {
    if (title.empty()) {
        Replace(hot_, kHotBooks, HotBooksUrl());
        return;
    }
    {
        ZRAutoLock guard(lock_);
        if (CompareNoCase(title, lastTitle_) == 0) return;
        lastTitle_ = title;
    }
    Replace(related_, kRelatedBooks, BookRelationsUrl(title));
}

void MCBookLists::RequestKeywordSuggestions(const std::wstring& searchText, bool enabled) {
    SuggestionTyped = true;
    std::wstring trimmed = searchText;
    TrimLeft(trimmed, kTrimBlanks);
    TrimRight(trimmed, kTrimBlanks);
    {
        ZRAutoLock guard(lock_);
        if (trimmed == lastSuggestionText_) return;
        lastSuggestionText_ = trimmed;
    }
    if (!enabled) return;
    DetachPendingRequest(lock_, suggestions_);
    if (trimmed.empty()) {
        sink_.OnKeywordSuggestions({});
        return;
    }
    Replace(suggestions_, kSuggestions, KeywordBooksUrl(searchText));
}

bool MCBookLists::IsRunning(Kind kind) {
    ZRAutoLock guard(lock_);
    return Slot(kind) != nullptr;
}

void MCBookLists::UploadBook(const MCBookRecord& book) {
    MCWinHttp* request = NewServiceRequest(nullptr, 0);
    ZRSingleton<MCWinHttpManager>::Instance().Start(request, AddBookUrl(book));
}

std::wstring MCBookLists::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    const PendingRequestRelease release(lock_, Slot(request->RequestType()), request);
    MCServiceReply reply;
    const bool parsed = !failed && reply.Parse(request->GetBodyText());
    switch (request->RequestType()) {
        case kHotBooks:
            sink_.OnHotBooks(parsed ? ReadHotBooks(reply) : std::vector<MCHotBook>());
            break;
        case kRelatedBooks:
            if (parsed) {
                auto titles = ReadRelatedBooks(reply);
                if (!titles.empty()) sink_.OnRelatedBooks(std::move(titles));
            }
            break;
        case kSuggestions:
            sink_.OnKeywordSuggestions(parsed ? ReadKeywordSuggestions(reply)
                                              : std::vector<MCKeywordSuggestion>());
            break;
        default:
            break;
    }
    return {};
}

}  // namespace Korvane
