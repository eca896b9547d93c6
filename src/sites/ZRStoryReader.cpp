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

ZRStoryReader::ZRStoryReader() : m_export(this) {}

ZRStoryReader::~ZRStoryReader() {
    FinishPending();
}

void ZRStoryReader::FinishPending() {
    DetachPendingRequest(m_lock, m_pending);
}

bool ZRStoryReader::IsBusy() {
    ZRAutoLock lock(m_lock);
    return m_pending != nullptr;
}

void ZRStoryReader::SetStatus(const std::wstring& status) {
    std::lock_guard<std::mutex> lock(m_statusMutex);
    m_status = status;
}

std::wstring ZRStoryReader::GetStatus() const {
    std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_status;
}

void ZRStoryReader::OnExportProgress(const std::wstring& chapterName) {
    SetStatus(L"正在导出章节 - " + chapterName);
}

void ZRStoryReader::PrepareFields(const std::wstring& bookId, const std::wstring& siteId,
                                  const std::wstring& chapterId, int32_t mode) {
    m_mode = mode;
    m_chapterId = chapterId;
    m_siteId = siteId;
    m_storyId = bookId;
    if (siteId != m_story.GetSiteID()) m_story.UseSite(siteId);
    m_story.SetArticleID(bookId);
    // The chapter page needs the chapter's name and the author too: one
    // look-up for all three.
    MCBookDataBase::ChapterLookup found = Db().LookUpChapter(siteId, bookId, chapterId);
    m_story.SetFolderID(found.folder);
    m_chapterName = std::move(found.chapterName);
    m_author = std::move(found.author);
    m_export.SetBookKey(GetBookKey(siteId, bookId));
    SetStatus(L"开始下载章节内容 ...");
    m_currentUrl = m_story.GetChapterUrl(chapterId);
    m_requestType = kReaderChapter;
}

std::wstring ZRStoryReader::PrepareChapter(const std::wstring& siteId, const std::wstring& bookId,
                                           const std::wstring& chapterId, int32_t mode) {
    PrepareFields(bookId, siteId, chapterId, mode);
    ZRAutoLock lock(m_lock);
    if (m_pending) m_pending->Referer = m_currentUrl;
    return m_currentUrl;
}

std::wstring ZRStoryReader::DownloadChapter(const std::wstring& siteId, const std::wstring& bookId,
                                            const std::wstring& chapterId, int32_t mode) {
    FinishPending();
    PrepareFields(bookId, siteId, chapterId, mode);
    // Copied before the start: from then on the request thread may set the
    // next chapter's address.
    const std::wstring url = m_currentUrl;
    StartRequest(url);
    return url;
}

std::wstring ZRStoryReader::DownloadBook(const std::wstring& siteId, const std::wstring& bookId,
                                         int32_t mode) {
    FinishPending();
    m_mode = mode;
    m_siteId = siteId;
    m_storyId = bookId;
    m_chapterId.clear();
    if (siteId != m_story.GetSiteID()) m_story.UseSite(siteId);
    m_story.SetArticleID(bookId);
    m_story.SetFolderID(Db().GetStoryVolumnURLFromHome(siteId, bookId));
    m_export.SetBookKey(GetBookKey(siteId, bookId));
    m_currentUrl = m_story.GetArticleUrl();
    m_requestType = kReaderInfo;
    const std::wstring url = m_currentUrl;
    StartRequest(url);
    return url;
}

int ZRStoryReader::RequestBookInfo(const std::wstring& siteId, const std::wstring& bookId) {
    FinishPending();
    SetStatus(L"准备读取小说信息");
    m_mode = kReaderMode0;
    m_coverUrl.clear();
    m_siteId = siteId;
    m_storyId = bookId;
    m_chapterId.clear();
    if (siteId != m_story.GetSiteID()) {
        SetStatus(L"加载站点信息");
        m_story.UseSite(siteId);
    }
    m_story.SetArticleID(bookId);
    m_export.SetBookKey(GetBookKey(siteId, bookId));
    SetStatus(L"开始获取小说信息");
    m_currentUrl = m_story.GetArticleUrl();
    m_requestType = kReaderInfo;
    StartRequest(m_currentUrl);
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
    m_chapterId = chapterId;
    m_siteId = siteId;
    m_storyId = bookId;
    if (siteId != m_story.GetSiteID()) m_story.UseSite(siteId);
    m_story.SetArticleID(bookId);
    m_story.SetFolderID(Db().GetStoryVolumnURLFromHome(siteId, bookId));
    return m_story.GetChapterUrl(chapterId);
}

void ZRStoryReader::StartRequest(const std::wstring& url) {
    if (url.empty()) return;
    auto* request = new MCWinHttp(this);
    request->HostTag = HostTagForSite(m_siteId);
    request->Referer = m_currentUrl;
    {
        ZRAutoLock lock(m_lock);
        m_pending = request;
    }
    RequestManager().Start(request, url);
}

std::wstring ZRStoryReader::Abort() {
    SetStatus(kStatusAborted);
    return {};
}

std::wstring ZRStoryReader::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring next;
    const int32_t type = m_requestType.load();
    try {
        next = Dispatch(request, failed);
    } catch (...) {
        // A broken site rule (or any other error) fails this step only.
        next = Abort();
        try {
            if (type == kReaderInfo || type == kReaderList || type == kReaderCover) {
                // The book cannot be read: its owner learns so.
                if (m_owner) m_owner->OnStoryFailed(m_siteId, m_storyId, m_reserved);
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
        if (m_owner && !request->IsStopped()) m_owner->OnChainEnded();
        ReleasePendingRequest(m_lock, m_pending, request);
    }
    return next;
}

std::wstring ZRStoryReader::Dispatch(MCWinHttp* request, bool failed) {
    switch (m_requestType.load()) {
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
        if (m_owner) m_owner->OnStoryFailed(m_siteId, m_storyId, m_reserved);
        return {};
    }
    SetStatus(L"解析HTML内容");
    const std::wstring page = DecodeByCharset(m_story.GetCodePage(), request->GetBodyText());
    const MCBookInformation info = StoreBookInformation(m_story, m_siteId, m_storyId, page);
    m_coverUrl = m_story.ParsePic(page);
    m_export.SetBookInfo(info.Title, info.Author, m_story.GetSiteName());
    const std::wstring listUrl = m_story.GetVolumnUrl();
    if (!m_coverUrl.empty()) {
        m_coverUrl = ResolveUrl(m_coverUrl, listUrl);
        Db().SetStoryPic(m_siteId, m_storyId, m_coverUrl);
    }
    const std::wstring key = GetBookKey(m_siteId, m_storyId);
    const std::wstring bookFolder = BookFolderOf(key);
    if (!bookFolder.empty() && IsDecodableImageFile(bookFolder + L"cover.jpg")) m_coverUrl.clear();
    if (request->IsStopped()) return Abort();
    Db().TouchUpdateTime(m_siteId, m_storyId);
    m_export.SetBookKey(key);
    if (request->IsStopped()) return Abort();
    if (request->GetUrl() == listUrl) {
        ClearChapters();
        SetStatus(L"解析章节信息");
        std::wstring lastName;
        m_story.ParseChapterList(page, lastName, m_chapters);
        if (request->IsStopped()) return Abort();
        SetStatus(L"保存章节信息到数据库");
        SaveChapters(m_siteId, m_storyId, request);
        if (request->IsStopped()) return Abort();
        m_export.SetChapters(m_chapters);
        if (request->IsStopped()) return Abort();
        if (!m_coverUrl.empty()) {
            m_requestType = kReaderCover;
            return m_coverUrl;
        }
        if (request->IsStopped()) return Abort();
        return ExportChapterList();
    }
    SetStatus(L"获取章节列表 ...");
    m_requestType = kReaderList;
    return listUrl;
}

std::wstring ZRStoryReader::OnChapterListPage(MCWinHttp* request, bool failed) {
    SetStatus(L"章节列表获取完毕");
    if (failed) {
        if (m_owner) m_owner->OnStoryFailed(m_siteId, m_storyId, m_reserved);
        return {};
    }
    SetStatus(L"解析HTML内容");
    const std::wstring page = DecodeByCharset(m_story.GetCodePage(), request->GetBodyText());
    if (request->IsStopped()) return Abort();
    ClearChapters();
    SetStatus(L"解析章节信息");
    std::wstring lastName;
    m_story.ParseChapterList(page, lastName, m_chapters);
    SetStatus(L"保存章节信息到数据库");
    if (request->IsStopped()) return Abort();
    SaveChapters(m_siteId, m_storyId, request);
    if (request->IsStopped()) return Abort();
    SetStatus(L"导出章节信息到本地文件");
    m_export.SetChapters(m_chapters);
    if (request->IsStopped()) return Abort();
    return ExportChapterList();
}

void ZRStoryReader::SaveChapters(const std::wstring& siteId, const std::wstring& bookId,
                                 MCWinHttp* request) {
    MCAddChapterTransaction transaction(Db());
    for (size_t j = 0; j < m_chapters.size(); ++j) {
        if (request && request->IsStopped()) break;
        MCChapterItem& entry = m_chapters[j];
        SetStatus(L"正在保存章节信息 - " + entry.ChapterName);
        Db().SaveChapter(siteId, bookId, entry.ChapterID, entry.SubVolumnsName, entry.ChapterName,
                         entry.ChapterContent, static_cast<int>(j), &entry.HaveRead);
    }
    transaction.End();
}

std::wstring ZRStoryReader::ExportChapterList() {
    if (m_export.GetChapters().empty()) {
        SetStatus(L"");
        if (m_owner) m_owner->OnStoryFailed(m_siteId, m_storyId, m_reserved);
        return {};
    }
    SetStatus(L"开始导出小说首页 ...");
    m_export.WriteChapterList();
    SetStatus(L"");
    if (!m_owner) return {};
    const std::wstring key = m_export.GetBookKey();
    return m_owner->GetNextChapterUrl(this,
                                      MCSettings::GetDownloadDir() + key + L"/" + key + L".list");
}

std::wstring ZRStoryReader::OnCover(MCWinHttp* request, bool failed) {
    m_coverUrl.clear();
    if (!failed) {
        std::string bytes = BodyBytes(request);
        if (!bytes.empty()) {
            SetStatus(L"导出封面");
            m_export.SetCover(std::move(bytes));
            m_export.WriteCover();
        }
    }
    return ExportChapterList();
}

std::wstring ZRStoryReader::WriteChapter(const std::wstring& text) {
    return m_export.WriteChapterPage(m_chapterId, m_author, m_chapterName, text,
                                     m_story.GetSiteName());
}

std::wstring ZRStoryReader::AfterChapter(const std::wstring& pagePath) {
    if (m_mode == kReaderSingle || !m_owner) return {};
    return m_owner->GetNextChapterUrl(this, pagePath);
}

std::wstring ZRStoryReader::OnChapterPage(MCWinHttp* request, bool failed) {
    SetStatus(L"已获得章节内容，正在进行下一步处理...");
    if (failed) {
        // Nothing is stored for a chapter whose request failed, so that the
        // next download fetches it again; the chain goes on.
        return AfterChapter(L"");
    }
    const std::wstring page = DecodeByCharset(m_story.GetCodePage(), request->GetBodyText());
    m_chapterText = CollapseBreakRuns(m_story.ParseChapterContent(page));
    m_imageIndex = 0;
    if (request->IsStopped()) return Abort();
    m_images = CollectImages(request->GetUrl(), m_chapterText);
    if (request->IsStopped()) return Abort();
    if (m_mode != kReaderTextOnly) {
        if (!m_images.empty()) {
            m_chapterText = CenterDivs(m_chapterText);
            SetStatus(L"开始下载章节图片 ...");
            m_requestType = kReaderImage;
            return m_images.front().second;
        }
        return AfterChapter(WriteChapter(TrimAndIndent(m_chapterText)));
    }
    if (m_images.empty()) {
        const std::wstring text = TrimAndIndent(m_chapterText);
        if (!text.empty()) WriteChapter(text);
    }
    return m_owner ? m_owner->GetNextChapterUrl(this, L"") : std::wstring();
}

std::wstring ZRStoryReader::OnChapterImage(MCWinHttp* request, bool failed) {
    if (m_imageIndex < 0 || static_cast<size_t>(m_imageIndex) >= m_images.size()) return {};
    if (!failed) {
        std::string bytes = BodyBytes(request);
        if (!bytes.empty()) {
            const std::wstring path = m_export.WriteImage(bytes, request->GetUrl());
            ReplaceAllNoCase(m_chapterText, m_images[m_imageIndex].first, path);
        }
    }
    if (request->IsStopped()) return Abort();
    ++m_imageIndex;
    if (static_cast<size_t>(m_imageIndex) < m_images.size()) {
        m_requestType = kReaderImage;
        return m_images[m_imageIndex].second;
    }
    return AfterChapter(WriteChapter(m_chapterText));
}

}  // namespace Korvane
