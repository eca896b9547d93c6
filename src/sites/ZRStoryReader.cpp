#include "sites/ZRStoryReader.h"

#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "sites/BookFiles.h"
#include "sites/BookInformation.h"
#include "sites/PendingRequest.h"
#include "sites/SiteDefaults.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

const wchar_t kStatusAborted[] = L"异常中断，请刷新尝试！";

std::string BodyBytes(MCWinHttp* request) {
    auto& body = request->GetBody();
    return std::string(reinterpret_cast<const char*>(body.Data()), body.Size());
}

}  // namespace

ZRStoryReader::ZRStoryReader() : export_(this) {}

ZRStoryReader::~ZRStoryReader() {
    FinishPending();
}

void ZRStoryReader::FinishPending() {
    DetachPendingRequest(lock_, pending_);
}

bool ZRStoryReader::IsBusy() {
    ZRAutoLock lock(lock_);
    return pending_ != nullptr;
}

void ZRStoryReader::SetStatus(const std::wstring& status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    status_ = status;
}

std::wstring ZRStoryReader::GetStatus() const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    return status_;
}

void ZRStoryReader::OnExportProgress(const std::wstring& chapterName) {
    SetStatus(L"正在导出章节 - " + chapterName);
}

void ZRStoryReader::PrepareFields(const std::wstring& bookId, const std::wstring& siteId,
                                  const std::wstring& chapterId, int32_t mode) {
    mode_ = mode;
    chapterId_ = chapterId;
    siteId_ = siteId;
    storyId_ = bookId;
    if (siteId != story_.GetSiteID()) story_.UseSite(siteId);
    story_.SetArticleID(bookId);
    // The chapter page needs the chapter's name and the author too: one
    // look-up for all three.
    MCBookDataBase::ChapterLookup found = Db().LookUpChapter(siteId, bookId, chapterId);
    story_.SetFolderID(found.folder);
    chapterName_ = std::move(found.chapterName);
    author_ = std::move(found.author);
    export_.SetBookKey(GetBookKey(siteId, bookId));
    SetStatus(L"开始下载章节内容 ...");
    currentUrl_ = story_.GetChapterUrl(chapterId);
    requestType_ = kReaderChapter;
}

std::wstring ZRStoryReader::PrepareChapter(const std::wstring& siteId, const std::wstring& bookId,
                                           const std::wstring& chapterId, int32_t mode) {
    PrepareFields(bookId, siteId, chapterId, mode);
    ZRAutoLock lock(lock_);
    if (pending_) pending_->SetReferer(currentUrl_);
    return currentUrl_;
}

std::wstring ZRStoryReader::DownloadChapter(const std::wstring& siteId, const std::wstring& bookId,
                                            const std::wstring& chapterId, int32_t mode) {
    FinishPending();
    PrepareFields(bookId, siteId, chapterId, mode);
    // Copied before the start: from then on the request thread may set the
    // next chapter's address.
    const std::wstring url = currentUrl_;
    StartRequest(url);
    return url;
}

std::wstring ZRStoryReader::DownloadBook(const std::wstring& siteId, const std::wstring& bookId,
                                         int32_t mode) {
    FinishPending();
    mode_ = mode;
    siteId_ = siteId;
    storyId_ = bookId;
    chapterId_.clear();
    if (siteId != story_.GetSiteID()) story_.UseSite(siteId);
    story_.SetArticleID(bookId);
    story_.SetFolderID(Db().GetStoryVolumnURLFromHome(siteId, bookId));
    export_.SetBookKey(GetBookKey(siteId, bookId));
    currentUrl_ = story_.GetArticleUrl();
    requestType_ = kReaderInfo;
    const std::wstring url = currentUrl_;
    StartRequest(url);
    return url;
}

int ZRStoryReader::RequestBookInfo(const std::wstring& siteId, const std::wstring& bookId) {
    FinishPending();
    SetStatus(L"准备读取小说信息");
    mode_ = kReaderMode0;
    coverUrl_.clear();
    siteId_ = siteId;
    storyId_ = bookId;
    chapterId_.clear();
    if (siteId != story_.GetSiteID()) {
        SetStatus(L"加载站点信息");
        story_.UseSite(siteId);
    }
    story_.SetArticleID(bookId);
    export_.SetBookKey(GetBookKey(siteId, bookId));
    SetStatus(L"开始获取小说信息");
    currentUrl_ = story_.GetArticleUrl();
    requestType_ = kReaderInfo;
    StartRequest(currentUrl_);
    return 0;
}

std::wstring ZRStoryReader::BuildChapterUrl(const std::wstring& siteId, const std::wstring& bookId,
                                            const std::wstring& chapterId) {
    if (IsBusy()) {
        // The request thread reads the fields and the rule holder while a
        // request runs: build the address on a rule holder of its own.
        ZRStory story;
        story.LoadSite(siteId);
        story.SetArticleID(bookId);
        story.SetFolderID(Db().GetStoryVolumnURLFromHome(siteId, bookId));
        return story.GetChapterUrl(chapterId);
    }
    chapterId_ = chapterId;
    siteId_ = siteId;
    storyId_ = bookId;
    if (siteId != story_.GetSiteID()) story_.UseSite(siteId);
    story_.SetArticleID(bookId);
    story_.SetFolderID(Db().GetStoryVolumnURLFromHome(siteId, bookId));
    return story_.GetChapterUrl(chapterId);
}

void ZRStoryReader::StartRequest(const std::wstring& url) {
    if (url.empty()) return;
    auto* request = new MCWinHttp(this);
    request->SetHostTag(HostTagForSite(siteId_));
    request->SetReferer(currentUrl_);
    {
        ZRAutoLock lock(lock_);
        pending_ = request;
    }
    RequestManager().Start(request, url);
}

std::wstring ZRStoryReader::Abort() {
    SetStatus(kStatusAborted);
    return {};
}

std::wstring ZRStoryReader::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring next;
    const int32_t type = requestType_.load();
    try {
        next = Dispatch(request, failed);
    } catch (...) {
        // A broken site rule (or any other error) fails this step only.
        next = Abort();
        try {
            if (type == kReaderInfo || type == kReaderList || type == kReaderCover) {
                // The book cannot be read: its owner learns so.
                if (owner_) owner_->OnStoryFailed(siteId_, storyId_, reserved_);
            } else if (type == kReaderChapter || type == kReaderImage) {
                // Nothing is stored for this chapter; the chain goes on with the
                // next one, as after a failed request.
                if (!request->IsStopped()) next = AfterChapter(L"");
            }
        } catch (...) {
            next.clear();
        }
    }
    if (next.empty()) {
        // The run ends here.
        if (owner_ && !request->IsStopped()) owner_->OnChainEnded();
        ReleasePendingRequest(lock_, pending_, request);
    }
    return next;
}

std::wstring ZRStoryReader::Dispatch(MCWinHttp* request, bool failed) {
    switch (requestType_.load()) {
        case kReaderInfo:
            return OnInformationPage(request, failed);
        case kReaderList:
            return OnChapterListPage(request, failed);
        case kReaderCover:
            return OnCover(request, failed);
        case kReaderChapter:
            return OnChapterPage(request, failed);
        case kReaderImage:
            return OnChapterImage(request, failed);
        default:
            return {};
    }
}

std::wstring ZRStoryReader::OnInformationPage(MCWinHttp* request, bool failed) {
    SetStatus(L"小说基本信息获取完毕");
    if (failed) {
        if (owner_) owner_->OnStoryFailed(siteId_, storyId_, reserved_);
        return {};
    }
    SetStatus(L"解析HTML内容");
    ZRRegexBudget budget = PageParseBudget(request);
    const SitePage page(story_.GetCodePage(), request);
    const MCBookInformation info = StoreBookInformation(story_, siteId_, storyId_, page);
    coverUrl_ = story_.ParsePic(page);
    export_.SetBookInfo(info.Title, info.Author, story_.GetSiteName());
    const std::wstring listUrl = story_.GetVolumnUrl();
    if (!coverUrl_.empty()) {
        coverUrl_ = ResolveUrl(coverUrl_, listUrl);
        Db().SetStoryPic(siteId_, storyId_, coverUrl_);
    }
    const std::wstring key = GetBookKey(siteId_, storyId_);
    const std::wstring bookFolder = BookFolderOf(key);
    if (!bookFolder.empty() && IsDecodableImageFile(bookFolder + L"cover.jpg")) coverUrl_.clear();
    if (request->IsStopped()) return Abort();
    Db().TouchUpdateTime(siteId_, storyId_);
    export_.SetBookKey(key);
    if (request->IsStopped()) return Abort();
    if (request->GetUrl() == listUrl) {
        ClearChapters();
        SetStatus(L"解析章节信息");
        std::wstring lastName;
        story_.ParseChapterList(page, lastName, chapters_);
        if (request->IsStopped()) return Abort();
        SetStatus(L"保存章节信息到数据库");
        SaveChapters(siteId_, storyId_, request);
        if (request->IsStopped()) return Abort();
        export_.SetChapters(chapters_);
        if (request->IsStopped()) return Abort();
        if (!coverUrl_.empty()) {
            requestType_ = kReaderCover;
            return coverUrl_;
        }
        if (request->IsStopped()) return Abort();
        return ExportChapterList();
    }
    SetStatus(L"获取章节列表 ...");
    requestType_ = kReaderList;
    return listUrl;
}

std::wstring ZRStoryReader::OnChapterListPage(MCWinHttp* request, bool failed) {
    SetStatus(L"章节列表获取完毕");
    if (failed) {
        if (owner_) owner_->OnStoryFailed(siteId_, storyId_, reserved_);
        return {};
    }
    SetStatus(L"解析HTML内容");
    if (request->IsStopped()) return Abort();
    ClearChapters();
    SetStatus(L"解析章节信息");
    {
        ZRRegexBudget budget = PageParseBudget(request);
        const SitePage page(story_.GetCodePage(), request);
        std::wstring lastName;
        story_.ParseChapterList(page, lastName, chapters_);
    }
    SetStatus(L"保存章节信息到数据库");
    if (request->IsStopped()) return Abort();
    SaveChapters(siteId_, storyId_, request);
    if (request->IsStopped()) return Abort();
    SetStatus(L"导出章节信息到本地文件");
    export_.SetChapters(chapters_);
    if (request->IsStopped()) return Abort();
    return ExportChapterList();
}

void ZRStoryReader::SaveChapters(const std::wstring& siteId, const std::wstring& bookId,
                                 MCWinHttp* request) {
    MCAddChapterTransaction transaction(Db());
    for (size_t j = 0; j < chapters_.size(); ++j) {
        if (request && request->IsStopped()) break;
        MCChapterItem& entry = chapters_[j];
        SetStatus(L"正在保存章节信息 - " + entry.ChapterName);
        Db().SaveChapter(siteId, bookId, entry.ChapterID, entry.SubVolumnsName, entry.ChapterName,
                         entry.ChapterContent, static_cast<int>(j), &entry.HaveRead);
    }
    transaction.End();
}

std::wstring ZRStoryReader::ExportChapterList() {
    if (export_.GetChapters().empty()) {
        SetStatus(L"");
        if (owner_) owner_->OnStoryFailed(siteId_, storyId_, reserved_);
        return {};
    }
    SetStatus(L"开始导出小说首页 ...");
    export_.WriteChapterList();
    SetStatus(L"");
    if (!owner_) return {};
    const std::wstring key = export_.GetBookKey();
    return owner_->GetNextChapterUrl(this,
                                     MCSettings::GetDownloadDir() + key + L"/" + key + L".list");
}

std::wstring ZRStoryReader::OnCover(MCWinHttp* request, bool failed) {
    coverUrl_.clear();
    if (!failed) {
        std::string bytes = BodyBytes(request);
        if (!bytes.empty()) {
            SetStatus(L"导出封面");
            export_.SetCover(std::move(bytes));
            export_.WriteCover();
        }
    }
    return ExportChapterList();
}

std::wstring ZRStoryReader::WriteChapter(const std::string& text) {
    return export_.WriteAnsiChapterPage(chapterId_, author_, chapterName_, text,
                                        story_.GetSiteName());
}

std::wstring ZRStoryReader::AfterChapter(const std::wstring& pagePath) {
    if (mode_ == kReaderSingle || !owner_) return {};
    return owner_->GetNextChapterUrl(this, pagePath);
}

std::wstring ZRStoryReader::OnChapterPage(MCWinHttp* request, bool failed) {
    if (failed) {
        // Nothing is stored for a chapter whose request failed, so that the
        // next download fetches it again; the chain goes on.
        SetStatus(L"获取章节内容失败");
        return AfterChapter(L"");
    }
    SetStatus(L"已获得章节内容，正在进行下一步处理...");
    ZRRegexBudget budget = PageParseBudget(request);
    {
        const SitePage page(story_.GetCodePage(), request);
        chapterText_ = story_.ParseChapterText(page);
    }
    // Read through: the reply's body is not needed again.
    request->ClearBody();
    chapterText_ = CollapseBreakRuns(std::move(chapterText_));
    imageIndex_ = 0;
    if (request->IsStopped()) return Abort();
    images_ = CollectImages(request->GetUrl(), chapterText_);
    if (request->IsStopped()) return Abort();
    if (mode_ != kReaderTextOnly) {
        if (!images_.empty()) {
            chapterText_ = CenterDivs(std::move(chapterText_));
            SetStatus(L"开始下载章节图片 ...");
            requestType_ = kReaderImage;
            return images_.front().second;
        }
        chapterText_ = TrimAndIndent(std::move(chapterText_));
        return AfterChapter(WriteChapter(chapterText_));
    }
    if (images_.empty()) {
        chapterText_ = TrimAndIndent(std::move(chapterText_));
        if (!chapterText_.empty()) WriteChapter(chapterText_);
    }
    return owner_ ? owner_->GetNextChapterUrl(this, L"") : std::wstring();
}

std::wstring ZRStoryReader::OnChapterImage(MCWinHttp* request, bool failed) {
    if (imageIndex_ < 0 || static_cast<size_t>(imageIndex_) >= images_.size()) return {};
    if (!failed) {
        std::string bytes = BodyBytes(request);
        if (!bytes.empty()) {
            const std::wstring path = export_.WriteImage(bytes, request->GetUrl());
            ReplaceAllNoCase(chapterText_, WideToAnsi(images_[imageIndex_].first),
                             WideToAnsi(path));
        }
    }
    if (request->IsStopped()) return Abort();
    ++imageIndex_;
    if (static_cast<size_t>(imageIndex_) < images_.size()) {
        requestType_ = kReaderImage;
        return images_[imageIndex_].second;
    }
    return AfterChapter(WriteChapter(chapterText_));
}

}  // namespace Korvane
