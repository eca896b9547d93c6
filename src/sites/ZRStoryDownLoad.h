// Downloads every chapter of one book that is not yet in the chapter cache
// with ten book readers in parallel; fetches and stores the chapter list
// first when the database has none.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/ZREvent.h"
#include "base/ZRLock.h"
#include "base/ZRThread.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"
#include "sites/ZRStory.h"
#include "sites/ZRStoryReader.h"

namespace Korvane {

class ZRStoryDownLoad;

// Listener (the export window). Called on the worker and request threads,
// partly under the downloader's lock: it may only store values and post.
class IStoryDownLoad {
public:
    virtual void OnDownloadProgress(ZRStoryDownLoad* downloader, const std::wstring& siteId,
                                    const std::wstring& bookId, int32_t done, int32_t total,
                                    const std::wstring& text) = 0;
    virtual void OnDownloadFinished(ZRStoryDownLoad* downloader, const std::wstring& text) = 0;
    virtual void OnSaveProgress(int32_t done, int32_t total) = 0;

protected:
    ~IStoryDownLoad() = default;
};

class ZRStoryDownLoad : public IStoryReader, public IWinHttp {
public:
    static constexpr int kReaderCount = 10;

    ZRStoryDownLoad();
    ~ZRStoryDownLoad() override;
    ZRStoryDownLoad(const ZRStoryDownLoad&) = delete;
    ZRStoryDownLoad& operator=(const ZRStoryDownLoad&) = delete;

    void SetListener(IStoryDownLoad* listener);

    // With chapters in the database: a run in mode 1 from the first chapter.
    // Otherwise fetches and stores the chapter list (reported through
    // OnSaveProgress); the owner starts the run afterwards.
    void Start(const std::wstring& bookId, const std::wstring& siteId);
    // Starts a run (replacing a running worker).
    void StartThread(const std::wstring& siteId, const std::wstring& bookId, int32_t mode,
                     int32_t firstChapter);

    void OnStoryFailed(const std::wstring&, const std::wstring&, bool) override {}
    std::wstring GetNextChapterUrl(ZRStoryReader* reader, const std::wstring& pagePath) override;

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

    ZRStoryReader& Reader(int index) { return *readers_[index]; }

private:
    static void WorkerProc(void* data);
    void Work();
    bool SelectChapters(int32_t firstChapter);
    // Under the lock: the next chapter to hand out, if any.
    bool TakeNext(MCChapterRecord& chapter);
    void EndWorker();
    std::wstring OnChapterListReply(MCWinHttp* request);
    std::wstring OnInformationReply(MCWinHttp* request);
    void FinishPending();
    int IndexOf(const ZRStoryReader* reader) const;

    ZRThread* worker_ = nullptr;
    std::array<std::unique_ptr<ZRStoryReader>, kReaderCount> readers_;
    std::vector<MCChapterRecord> chapters_;
    ZRLock lock_;
    int32_t mode_ = kReaderNormal;
    std::wstring siteId_;
    std::wstring storyId_;
    int32_t firstChapter_ = 0;
    int32_t done_ = 0;
    int32_t total_ = 0;
    int32_t next_ = 0;
    // Runs are numbered; a reader belongs to the run that last gave it a
    // chapter, and a reader of an older run is not counted in the new one.
    int32_t run_ = 0;
    std::array<int32_t, kReaderCount> readerRun_{};
    IStoryDownLoad* listener_ = nullptr;
    bool closing_ = false;  // set by the destructor, under the lock
    ZREvent stop_{false, false};
    MCWinHttp* pending_ = nullptr;  // guarded by lock_
    ZRStory story_;
};

}  // namespace Korvane
