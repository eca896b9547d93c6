// Fetches one book, or one chapter of it, from its novel site over a single
// request that restarts itself on the next address: information page,
// chapter list, cover, then chapter pages with their images. Results go to
// the database and the book folder; after each chapter the owner says which
// chapter comes next.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "sites/ChapterFinishing.h"
#include "sites/MCChapterItem.h"
#include "sites/ZRStory.h"
#include "sites/ZRStoryExportHTML.h"

namespace Korvane {

class ZRStoryReader;

class IStoryReader {
public:
    // The information or chapter-list request failed, or the list is empty.
    virtual void OnStoryFailed(const std::wstring& siteId, const std::wstring& bookId,
                               bool reserved) = 0;
    // After a chapter (or the chapter-list page) was stored: the address of
    // the next chapter, prepared with ZRStoryReader::PrepareChapter, or empty
    // to end the chain. Called on the reader's request thread.
    virtual std::wstring GetNextChapterUrl(ZRStoryReader* reader, const std::wstring& pagePath) = 0;
    // The request's run has ended, however it ended (also after a failure
    // the owner was not told of). Called on the request thread, before the
    // reader lets go of the request.
    virtual void OnChainEnded() {}
    virtual ~IStoryReader() = default;
};

enum MCReaderRequestType : int32_t {
    kReaderNone = 0,
    kReaderInfo = 1,
    kReaderList = 2,
    kReaderCover = 3,
    kReaderChapter = 4,
    kReaderImage = 5,
};

// Modes: 0 and 1 fetch images, write the page and ask the owner with its
// path; 2 fetches no images, writes text-only pages and asks with an empty
// path; 3 is as 1 but ends the chain after the chapter.
enum MCReaderMode : int32_t {
    kReaderMode0 = 0,
    kReaderNormal = 1,
    kReaderTextOnly = 2,
    kReaderSingle = 3
};

class ZRStoryReader : public IWinHttp, public IStoryExportHTML {
public:
    ZRStoryReader();
    // Detaches the pending request (waits for a reply in progress).
    ~ZRStoryReader() override;
    ZRStoryReader(const ZRStoryReader&) = delete;
    ZRStoryReader& operator=(const ZRStoryReader&) = delete;

    void SetOwner(IStoryReader* owner) { owner_ = owner; }

    // Prepares the next chapter inside the owner's GetNextChapterUrl and
    // returns its address, which the current request fetches.
    std::wstring PrepareChapter(const std::wstring& siteId, const std::wstring& bookId,
                                const std::wstring& chapterId, int32_t mode);
    // Starts a chapter on a new request (finishing the pending one first).
    std::wstring DownloadChapter(const std::wstring& siteId, const std::wstring& bookId,
                                 const std::wstring& chapterId, int32_t mode);
    // Starts a whole chain at the book's information page.
    std::wstring DownloadBook(const std::wstring& siteId, const std::wstring& bookId, int32_t mode);
    // Starts the fetch of a book at its information page (mode 0), after
    // retiring the pending request. Always 0.
    int RequestBookInfo(const std::wstring& siteId, const std::wstring& bookId);
    // The address of a chapter by the site's rule, without fetching it; the
    // pending request, status and request type stay as they are.
    std::wstring BuildChapterUrl(const std::wstring& siteId, const std::wstring& bookId,
                                 const std::wstring& chapterId);
    void StartRequest(const std::wstring& url);
    // Detaches the pending request; no reply reaches the reader afterwards.
    void FinishPending();

    void ClearChapters() { chapters_.clear(); }
    void SaveChapters(const std::wstring& siteId, const std::wstring& bookId, MCWinHttp* request);
    std::wstring ExportChapterList();

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}
    void OnExportProgress(const std::wstring& chapterName) override;

    std::wstring GetStatus() const;
    const std::wstring& GetSiteID() const { return siteId_; }
    const std::wstring& GetStoryID() const { return storyId_; }
    const std::wstring& GetChapterID() const { return chapterId_; }
    const std::vector<MCChapterItem>& GetChapters() const { return chapters_; }
    bool IsBusy();

private:
    std::wstring Dispatch(MCWinHttp* request, bool failed);
    std::wstring OnInformationPage(MCWinHttp* request, bool failed);
    std::wstring OnChapterListPage(MCWinHttp* request, bool failed);
    std::wstring OnCover(MCWinHttp* request, bool failed);
    std::wstring OnChapterPage(MCWinHttp* request, bool failed);
    std::wstring OnChapterImage(MCWinHttp* request, bool failed);
    std::wstring WriteChapter(const std::string& text);
    std::wstring AfterChapter(const std::wstring& pagePath);
    std::wstring Abort();
    void SetStatus(const std::wstring& status);
    void PrepareFields(const std::wstring& bookId, const std::wstring& siteId,
                       const std::wstring& chapterId, int32_t mode);

    std::wstring currentUrl_;
    std::wstring coverUrl_;
    std::wstring siteId_;
    std::wstring storyId_;
    std::wstring chapterId_;
    std::wstring chapterName_;  // read with the chapter's address
    std::wstring author_;
    mutable std::mutex statusMutex_;
    std::wstring status_;
    std::string chapterText_;  // in the ANSI code page, where every step of it runs
    bool reserved_ = false;
    int32_t imageIndex_ = 0;
    std::vector<MCChapterItem> chapters_;
    std::vector<ChapterImage> images_;
    int32_t mode_ = kReaderNormal;
    MCWinHttp* pending_ = nullptr;  // guarded by lock_
    ZRLock lock_;
    ZRStory story_;
    ZRStoryExportHTML export_;
    std::atomic<int32_t> requestType_{kReaderNone};
    IStoryReader* owner_ = nullptr;
};

}  // namespace Korvane
