#include "sites/MCBook.h"

#include <boost/regex.hpp>

#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/UrlCoding.h"
#include "base/http/HostTag.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "sites/BookFiles.h"
#include "sites/CachePage.h"
#include "sites/MCSiteManager.h"
#include "sites/PendingRequest.h"
#include "sites/SiteDefaults.h"
#include "sites/ZRStory.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}
MCSiteManager& Sites() {
    return MCSiteManager::Instance();
}

std::wstring FinalAddress(MCWinHttp* request) {
    const std::wstring url = request->GetUrl();
    return request->RequestPath.empty() ? url : CombineUrl(request->RequestPath, url);
}

}  // namespace

MCBook::MCBook() = default;

MCBook::~MCBook() {
    // A reply in progress may start a request of another kind; closing stops
    // that, and the loop detaches whatever was started meanwhile.
    for (;;) {
        MCWinHttp* requests[4] = {};
        {
            ZRAutoLock lock(m_lock);
            m_closing = true;
            requests[0] = std::exchange(m_infoRequest, nullptr);
            requests[1] = std::exchange(m_coverRequest, nullptr);
            requests[2] = std::exchange(m_listRequest, nullptr);
            requests[3] = std::exchange(m_chapterRequest, nullptr);
        }
        if (!requests[0] && !requests[1] && !requests[2] && !requests[3]) break;
        // Outside the book's lock: Finish waits for a reply in progress,
        // which may take that lock.
        for (MCWinHttp* request : requests) {
            if (request) RequestManager().Finish(request);
        }
    }
    m_sink = nullptr;
}

#define BOOK_TEXT_ACCESSORS(Name, member)           \
    void MCBook::Set##Name(const std::wstring& v) { \
        ZRAutoLock lock(m_lock);                    \
        member = v;                                 \
    }                                               \
    std::wstring MCBook::Get##Name() {              \
        ZRAutoLock lock(m_lock);                    \
        return member;                              \
    }
BOOK_TEXT_ACCESSORS(Author, m_author)
BOOK_TEXT_ACCESSORS(LastInfo, m_lastInfo)
BOOK_TEXT_ACCESSORS(Intro, m_intro)
BOOK_TEXT_ACCESSORS(Pic, m_pic)
BOOK_TEXT_ACCESSORS(Class, m_class)
BOOK_TEXT_ACCESSORS(VolumnUrl, m_volumnUrl)
#undef BOOK_TEXT_ACCESSORS

bool MCBook::IsFinished() {
    ZRAutoLock lock(m_lock);
    return m_finished;
}

bool MCBook::IsStarted() {
    ZRAutoLock lock(m_lock);
    return m_started;
}

bool MCBook::IsChaptersPending() {
    ZRAutoLock lock(m_lock);
    return m_chaptersPending;
}

void MCBook::ClearChaptersPending() {
    ZRAutoLock lock(m_lock);
    m_chaptersPending = false;
}

std::wstring MCBook::GetChapterPagePath(const std::wstring& chapterId) const {
    return ChapterTextPath(SiteID, StoryID, chapterId);
}

std::wstring MCBook::GetImagePath(const std::wstring& address) const {
    const std::wstring folder = BookFolderOf(MakeBookKey(SiteID, StoryID));
    return folder.empty() ? std::wstring() : folder + ImageFileName(address);
}

MCWinHttp*& MCBook::Slot(int32_t kind) {
    switch (kind) {
        case kBookInfo:
            return m_infoRequest;
        case kBookCover:
            return m_coverRequest;
        case kBookList:
            return m_listRequest;
        default:
            return m_chapterRequest;
    }
}

bool MCBook::IsBusy(int32_t kind) {
    return Slot(kind) != nullptr;
}

void MCBook::StartKind(int32_t kind, const std::wstring& url) {
    if (IsBusy(kind) || m_closing) return;
    auto* request = new MCWinHttp(this);
    request->RequestType = kind;
    request->HostTag = kind == kBookCover ? GetHostTag() : HostTagForSite(SiteID);
    Slot(kind) = request;
    RequestManager().Start(request, url);
}

bool MCBook::RequestInfo() {
    ZRAutoLock lock(m_lock);
    const std::wstring url = Sites().GetBookUrl(SiteID, StoryID);
    if (url.empty()) return false;
    StartKind(kBookInfo, url);
    return true;
}

void MCBook::RequestCover() {
    {
        ZRAutoLock lock(m_lock);
        if (IsBusy(kBookCover)) return;
        if (!m_pic.empty()) {
            const std::wstring coverPath = GetBookCoverPath(SiteID, StoryID);
            if (coverPath.empty() || platform::IsRegularFile(coverPath)) return;
            const std::wstring base = GetServiceApiBase();
            if (base.empty()) return;
            std::wstring url =
                base + L"/pc/book/cover?book_name=" + UrlEncodeText(StoryName, true) + L"&author=" +
                UrlEncodeText(m_author, true) + L"&remote_url=" + UrlEncodeText(m_pic, true);
            StartKind(kBookCover, url);
            m_coverPending = false;
            return;
        }
        m_coverPending = true;
    }
    RequestInfo();
}

bool MCBook::RequestChapterList() {
    {
        ZRAutoLock lock(m_lock);
        const std::wstring url = Sites().GetVolumnUrl(SiteID, StoryID, m_volumnUrl);
        if (!url.empty()) {
            StartKind(kBookList, url);
            m_listPending = false;
            return true;
        }
        m_listPending = true;
    }
    return RequestInfo();
}

bool MCBook::IsCached(size_t index) const {
    return IsCachedPageComplete(GetChapterPagePath(m_chapters[index].ChapterID));
}

std::wstring MCBook::ChapterUrl(size_t index) {
    return Sites().GetChapterUrl(SiteID, StoryID, m_volumnUrl, m_chapters[index].ChapterID);
}

bool MCBook::DownloadChapters() {
    bool needList = false;
    {
        ZRAutoLock lock(m_lock);
        if (IsBusy(kBookChapter)) return true;
        m_started = true;
        m_chapters.clear();
        Db().GetChapters(SiteID, StoryID, m_chapters);
        if (m_chapters.empty()) {
            m_chaptersPending = true;
            needList = true;
        } else {
            // The run starts at the first chapter not yet cached, so that the
            // first reply is that chapter's page. With every chapter cached the
            // first chapter is asked for once and the run ends on its reply.
            size_t first = 0;
            while (first < m_chapters.size() && IsCached(first)) ++first;
            m_hasChapterPage = m_hasChapterPage || first > 0;
            m_runStart = first == m_chapters.size();
            m_currentChapter = static_cast<int32_t>(m_runStart ? 0 : first);
            m_images.clear();
            m_imageIndex = 0;
            const std::wstring url = ChapterUrl(m_currentChapter);
            if (!url.empty()) {
                StartKind(kBookChapter, url);
                m_chaptersPending = false;
                return true;
            }
            m_chaptersPending = true;
        }
    }
    return needList ? RequestChapterList() : RequestInfo();
}

std::wstring MCBook::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    const int32_t kind = request->RequestType;
    std::wstring next;
    try {
        next = Dispatch(request, failed, kind);
    } catch (...) {
        next.clear();
    }
    if (next.empty()) {
        // The request's last reply: the kind is free again.
        ZRAutoLock lock(m_lock);
        if (kind == kBookInfo || kind == kBookCover || kind == kBookList || kind == kBookChapter) {
            if (Slot(kind) == request) Slot(kind) = nullptr;
        }
    }
    return next;
}

std::wstring MCBook::Dispatch(MCWinHttp* request, bool failed, int32_t kind) {
    switch (kind) {
        case kBookInfo:
            return OnInfoReply(request, failed);
        case kBookCover:
            return OnCoverReply(request, failed);
        case kBookList:
            return OnChapterListReply(request, failed);
        case kBookChapter:
            return OnChapterReply(request, failed);
        default:
            return {};
    }
}

std::wstring MCBook::OnInfoReply(MCWinHttp* request, bool failed) {
    bool runCover = false;
    bool chaptersPending, listPending;
    if (!failed) {
        const std::wstring page =
            DecodeByCharset(Sites().GetCodePage(SiteID), request->GetBodyText());
        const std::wstring author = Sites().ParseAuthor(SiteID, page);
        const std::wstring intro = Sites().ParseIntro(SiteID, page);
        const std::wstring last = Sites().ParseLastInfo(SiteID, page);
        const std::wstring cls = Sites().ParseClass(SiteID, page);
        const std::wstring state = Sites().ParseState(SiteID, page);
        const std::wstring folder = Sites().ParseVolumnUrlFromHome(SiteID, page);
        std::wstring pic;
        {
            ZRAutoLock lock(m_lock);
            if (m_author.empty()) m_author = author;
            if (m_intro.empty()) m_intro = intro;
            if (!last.empty()) m_lastInfo = last;
            if (m_class.empty()) m_class = cls;
            m_finished = FindNoCase(state, L"完结") != kNotFound;
            if (m_pic.empty()) pic = Sites().ParsePic(SiteID, page);
            if (m_volumnUrl.empty()) m_volumnUrl = folder;
        }
        if (!pic.empty()) {
            pic = ResolveUrl(pic, FinalAddress(request));
            Db().SetStoryPic(SiteID, StoryID, pic);
            ZRAutoLock lock(m_lock);
            m_pic = pic;
            runCover = m_coverPending;
        }
        const MCSiteRule* rule = Sites().FindSite(SiteID);
        ZRAutoLock lock(m_lock);
        if (rule && !rule->ArticleVolumnURLFromHome.empty() && m_volumnUrl.empty()) failed = true;
    }
    if (runCover) RequestCover();
    {
        ZRAutoLock lock(m_lock);
        chaptersPending = m_chaptersPending;
        if (failed) m_chaptersPending = false;
    }
    if (chaptersPending && !failed) DownloadChapters();
    {
        ZRAutoLock lock(m_lock);
        listPending = m_listPending;
        if (failed) m_listPending = false;
    }
    if (listPending && !failed) RequestChapterList();
    if (IBook* sink = m_sink) sink->OnInfo(this, failed);
    return {};
}

std::wstring MCBook::OnCoverReply(MCWinHttp* request, bool failed) {
    if (failed) {
        if (request->StatusCode == 302 && !request->GetLocation().empty()) {
            request->HostTag.clear();
            return request->GetLocation();
        }
        return {};
    }
    auto& body = request->GetBody();
    if (body.Size() == 0) return {};
    const std::wstring path = GetBookCoverPath(SiteID, StoryID);
    if (path.empty()) return {};
    if (WriteBookFile(path, std::string(reinterpret_cast<const char*>(body.Data()), body.Size()))) {
        if (IBook* sink = m_sink) sink->OnCover(this, true);
    }
    return {};
}

std::wstring MCBook::OnChapterListReply(MCWinHttp* request, bool failed) {
    std::vector<MCChapterItem> kept;
    const MCSiteRule* rule = Sites().FindSite(SiteID);
    if (!failed && rule && !rule->ArticleChapterNameID.empty()) {
        const std::wstring page = DecodeByCharset(rule->CodePage, request->GetBodyText());
        std::wstring lastName;
        try {
            ParseChapterItems(*rule, page, lastName, kept,
                              [request] { return request->IsStopped(); });
        } catch (const std::exception&) {
            // As if no further match existed.
        }
        MCAddChapterTransaction transaction(Db());
        for (size_t i = 0; i < kept.size(); ++i) {
            Db().SaveChapter(SiteID, StoryID, kept[i].ChapterID, L"", kept[i].ChapterName, L"",
                             static_cast<int>(i));
        }
        transaction.End();
        if (!kept.empty()) {
            ZRAutoLock lock(m_lock);
            const std::wstring key = MakeBookKey(SiteID, StoryID);
            const std::wstring folder = BookFolderOf(key);
            if (!folder.empty()) {
                WritePageFile(folder + key + L".list",
                              BuildChapterListPage(LoadChapterPageTemplate(), StoryName, m_author,
                                                   SiteName, BuildChapterTable(kept)));
            }
        }
    }
    bool chaptersPending;
    {
        ZRAutoLock lock(m_lock);
        chaptersPending = m_chaptersPending;
        if (chaptersPending && kept.empty()) m_chaptersPending = false;
    }
    if (chaptersPending && !kept.empty()) DownloadChapters();
    if (IBook* sink = m_sink) sink->OnChapterList(this, kept.empty());
    return {};
}

void MCBook::WriteChapterPage() {
    const MCChapterRecord& chapter = m_chapters[m_currentChapter];
    const std::wstring author = GetAuthor();
    const std::wstring page = BuildChapterPage(LoadChapterPageTemplate(), chapter.ChapterName,
                                               author, SiteName, m_chapterText, GetNowText());
    if (WritePageFile(GetChapterPagePath(chapter.ChapterID), page)) m_hasChapterPage = true;
}

std::wstring MCBook::OnChapterReply(MCWinHttp* request, bool failed) {
    if (m_runStart) {
        // Every chapter was cached when the run started.
        m_runStart = false;
        m_hasChapterPage = true;
        if (IBook* sink = m_sink) sink->OnChaptersDone(this, false);
        return {};
    }
    if (m_currentChapter < 0 || static_cast<size_t>(m_currentChapter) >= m_chapters.size())
        return {};
    if (!m_images.empty()) {
        // The reply is the image at the image index.
        const ChapterImage& image = m_images[m_imageIndex];
        std::wstring replacement = image.second;
        if (!failed) {
            auto& body = request->GetBody();
            replacement = StoreChapterImage(
                BookFolderOf(MakeBookKey(SiteID, StoryID)),
                std::string(reinterpret_cast<const char*>(body.Data()), body.Size()), image.second);
        }
        ReplaceAllNoCase(m_chapterText, image.first, replacement);
        ++m_imageIndex;
        if (static_cast<size_t>(m_imageIndex) < m_images.size())
            return m_images[m_imageIndex].second;
        m_images.clear();
        WriteChapterPage();
        return NextChapter();
    }
    if (!failed) {
        const std::wstring page =
            DecodeByCharset(Sites().GetCodePage(SiteID), request->GetBodyText());
        m_chapterText = TrimAndIndent(Sites().ParseChapterContent(SiteID, page));
        m_imageIndex = 0;
        m_images = CollectImages(FinalAddress(request), m_chapterText);
        if (!m_images.empty()) {
            m_chapterText = CenterDivs(m_chapterText);
            return m_images.front().second;
        }
        if (!m_chapterText.empty()) {
            m_chapterText = CollapseBreakPairs(m_chapterText);
            WriteChapterPage();
        }
    }
    return NextChapter();
}

std::wstring MCBook::NextChapter() {
    while (static_cast<size_t>(++m_currentChapter) < m_chapters.size()) {
        if (IsCached(m_currentChapter)) {
            m_hasChapterPage = true;
            continue;
        }
        std::wstring url;
        {
            ZRAutoLock lock(m_lock);
            url = ChapterUrl(m_currentChapter);
        }
        if (url.empty()) continue;
        if (IBook* sink = m_sink)
            sink->OnChapterProgress(this, m_currentChapter,
                                    static_cast<int32_t>(m_chapters.size()));
        return url;
    }
    if (IBook* sink = m_sink) sink->OnChaptersDone(this, !m_hasChapterPage);
    return {};
}

}  // namespace Korvane
