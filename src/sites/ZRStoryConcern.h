// The shelf update check: walks the shelf books one after the other over a
// single request, reads each book's newest chapter from its information page
// (or the last entry of its chapter list), stores it, and reports each book
// whose newest chapter text changed.
#pragma once

#include <string>
#include <vector>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"
#include "sites/ZRStory.h"

namespace Korvane {

class ZRStoryConcern;

// Listener (the main window); called on the request thread.
class IStoryConcern {
public:
    virtual void OnBookUpdated(ZRStoryConcern* checker, const std::wstring& siteId,
                               const std::wstring& bookId) = 0;
    virtual void OnCheckFinished(ZRStoryConcern* checker) = 0;

protected:
    ~IStoryConcern() = default;
};

class ZRStoryConcern : public IWinHttp {
public:
    ZRStoryConcern() = default;
    // Detaches the pending request (a reply in progress finishes first).
    ~ZRStoryConcern() override;
    ZRStoryConcern(const ZRStoryConcern&) = delete;
    ZRStoryConcern& operator=(const ZRStoryConcern&) = delete;

    void SetListener(IStoryConcern* listener);
    void LoadShelf();
    // Moves to the next book with an address; empty (and OnCheckFinished)
    // when the check is over.
    std::wstring NextBookUrl();
    void Request(const std::wstring& url);
    // The whole calling order of a check: LoadShelf, first book, request.
    // A check already running is stopped first.
    void Check();

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

private:
    enum Step : int32_t { kStepNone = 0, kStepInformation = 1, kStepChapterList = 2 };

    std::wstring Handle(MCWinHttp* request, bool failed);
    std::wstring OnInformationPage(MCWinHttp* request, bool failed);
    std::wstring OnChapterListPage(MCWinHttp* request, bool failed);
    void Record(const std::wstring& newest);
    IStoryConcern* Listener();

    MCWinHttp* pending_ = nullptr;  // guarded by lock_
    ZRStory story_;
    std::vector<MCBookUpdateEntry> entries_;
    std::wstring siteId_;
    std::wstring storyId_;
    std::wstring storyLastInfo_;
    int32_t step_ = kStepNone;
    int32_t index_ = 0;
    IStoryConcern* listener_ = nullptr;  // guarded by lock_
    std::wstring currentUrl_;
    ZRLock lock_;
};

}  // namespace Korvane
