// The main program's object for one book: fetches its information page,
// cover, chapter list and chapter pages through the site rules, stores what
// it finds in the database and the chapter cache, and reports to one
// listener. Chapters are fetched one after another over one request that
// restarts itself on the next address.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"
#include "sites/ChapterFinishing.h"

namespace Korvane {

class MCBook;

// How a chapter-list reply ended.
enum class MCChapterListOutcome : int32_t {
    kWhole = 0,   // the page was read to its end
    kFailed = 1,  // no chapter was read (no answer, no list rule, no entry)
    kCut = 2,     // the page could not be read whole in its time (or a rule failed
                  // part-way): the chapters past the cut are missing
};

// Listener of a book. Called on the request thread that handled the reply,
// without the book's lock but under the request's lock: it must not finish
// or delete that book synchronously.
class IBook {
public:
    // MCBook itself never calls OnScore.
    virtual void OnScore(MCBook* book, bool value) = 0;
    virtual void OnInfo(MCBook* book, bool failed) = 0;
    virtual void OnCover(MCBook* book, bool ok) = 0;
    // A cut list is stored only where it is longer than the list the
    // database holds, which it never shortens.
    virtual void OnChapterList(MCBook* book, MCChapterListOutcome outcome) = 0;
    virtual void OnChaptersDone(MCBook* book, bool failed) = 0;
    virtual void OnChapterProgress(MCBook* book, int32_t index, int32_t count) = 0;

protected:
    ~IBook() = default;
};

// Request kinds, stamped in the request's type field.
enum MCBookRequestKind : int32_t { kBookInfo = 2, kBookCover = 3, kBookList = 4, kBookChapter = 6 };

class MCBook : public IWinHttp {
public:
    MCBook();
    // Detaches every request of the book (replies in progress finish first).
    ~MCBook() override;
    MCBook(const MCBook&) = delete;
    MCBook& operator=(const MCBook&) = delete;

    // Takes the identity, author and last chapter of a shelf record, and the
    // cover and chapter-list address the database holds for that book.
    void FillFromShelf(const MCShelfBookRecord& record);

    // Identity. The setters belong to the owner, before the book's first
    // request; from then on the identity is read-only and the request
    // threads read it without a lock.
    const std::wstring& GetOwnerTag() const { return ownerTag_; }
    const std::wstring& GetSiteID() const { return siteId_; }
    const std::wstring& GetStoryID() const { return storyId_; }
    const std::wstring& GetStoryName() const { return storyName_; }
    const std::wstring& GetSiteName() const { return siteName_; }
    void SetOwnerTag(const std::wstring& v) { ownerTag_ = v; }
    void SetSiteID(const std::wstring& v) { siteId_ = v; }
    void SetStoryID(const std::wstring& v) { storyId_ = v; }
    void SetStoryName(const std::wstring& v) { storyName_ = v; }
    void SetSiteName(const std::wstring& v) { siteName_ = v; }
    void SetSink(IBook* sink) { sink_ = sink; }
    IBook* GetSink() const { return sink_; }
    // Download state (1 done, 2 failed, 3 running, 4 waiting): written by
    // the download scheduler only, read by any thread.
    int32_t GetDownState() const { return downState_.load(); }
    void SetDownState(int32_t state) { downState_.store(state); }
    // Sets the state and returns the one it replaced, in one step.
    int32_t ExchangeDownState(int32_t state) { return downState_.exchange(state); }

    void SetAuthor(const std::wstring& v);
    void SetLastInfo(const std::wstring& v);
    void SetIntro(const std::wstring& v);
    void SetPic(const std::wstring& v);
    void SetClass(const std::wstring& v);
    void SetVolumnUrl(const std::wstring& v);
    std::wstring GetAuthor();
    std::wstring GetLastInfo();
    std::wstring GetIntro();
    std::wstring GetPic();
    std::wstring GetClass();
    std::wstring GetVolumnUrl();
    bool IsFinished();
    bool IsStarted();
    bool IsChaptersPending();
    void ClearChaptersPending();

    // True: a request of that kind runs or was started; false: no address.
    bool RequestInfo();
    void RequestCover();
    bool RequestChapterList();
    bool DownloadChapters();

    std::wstring GetChapterPagePath(const std::wstring& chapterId) const;
    std::wstring GetImagePath(const std::wstring& address) const;

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

private:
    // With the lock held: whether the kind's request still runs.
    bool IsBusy(int32_t kind);
    MCWinHttp*& Slot(int32_t kind);
    // With the lock held: starts a request of the kind unless one runs.
    void StartKind(int32_t kind, const std::wstring& url);
    std::wstring Dispatch(MCWinHttp* request, bool failed, int32_t kind);
    std::wstring OnInfoReply(MCWinHttp* request, bool failed);
    std::wstring OnCoverReply(MCWinHttp* request, bool failed);
    std::wstring OnChapterListReply(MCWinHttp* request, bool failed);
    std::wstring OnChapterReply(MCWinHttp* request, bool failed);
    void WriteChapterPage();
    // Moves to the next chapter not yet cached: its address, or empty when
    // the run is over (OnChaptersDone).
    std::wstring NextChapter();
    std::wstring ChapterUrl(size_t index);
    bool IsCached(size_t index) const;

    std::wstring ownerTag_;
    std::wstring siteId_;
    std::wstring storyId_;
    std::wstring storyName_;
    std::wstring siteName_;
    std::atomic<int32_t> downState_{0};
    std::atomic<IBook*> sink_{nullptr};
    std::vector<MCChapterRecord> chapters_;
    std::string chapterText_;  // in the ANSI code page, where every step of it runs
    int32_t imageIndex_ = 0;
    std::vector<ChapterImage> images_;
    std::wstring author_;
    std::wstring lastInfo_;
    std::wstring intro_;
    std::wstring pic_;
    std::wstring class_;
    std::wstring volumnUrl_;
    bool finished_ = false;
    bool coverPending_ = false;
    bool listPending_ = false;
    bool chaptersPending_ = false;
    bool started_ = false;
    bool hasChapterPage_ = false;
    bool runStart_ = false;
    bool closing_ = false;  // set by the destructor: no request starts any more
    int32_t currentChapter_ = 0;
    ZRLock lock_;
    MCWinHttp* infoRequest_ = nullptr;
    MCWinHttp* coverRequest_ = nullptr;
    MCWinHttp* listRequest_ = nullptr;
    MCWinHttp* chapterRequest_ = nullptr;
};

}  // namespace Korvane
