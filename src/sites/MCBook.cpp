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
#include "sites/PackedChapterList.h"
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
    return request->RequestPath().empty() ? url : CombineUrl(request->RequestPath(), url);
}

}  // namespace

MCBook::MCBook() = default;

MCBook::~MCBook() {
    // A reply in progress may start a request of another kind; closing stops
    // that, and the loop detaches whatever was started meanwhile.
    for (;;) {
        MCWinHttp* requests[4] = {};
        {
            ZRAutoLock lock(lock_);
            closing_ = true;
            requests[0] = std::exchange(infoRequest_, nullptr);
            requests[1] = std::exchange(coverRequest_, nullptr);
            requests[2] = std::exchange(listRequest_, nullptr);
            requests[3] = std::exchange(chapterRequest_, nullptr);
        }
        if (!requests[0] && !requests[1] && !requests[2] && !requests[3]) break;
        // Outside the book's lock: Finish waits for a reply in progress,
        // which may take that lock.
        for (MCWinHttp* request : requests) {
            if (request) RequestManager().Finish(request);
        }
    }
    sink_ = nullptr;
}

#define BOOK_TEXT_ACCESSORS(Name, member)           \
    void MCBook::Set##Name(const std::wstring& v) { \
        ZRAutoLock lock(lock_);                     \
        member = v;                                 \
    }                                               \
    std::wstring MCBook::Get##Name() {              \
        ZRAutoLock lock(lock_);                     \
        return member;                              \
    }
BOOK_TEXT_ACCESSORS(Author, author_)
BOOK_TEXT_ACCESSORS(LastInfo, lastInfo_)
BOOK_TEXT_ACCESSORS(Intro, intro_)
BOOK_TEXT_ACCESSORS(Pic, pic_)
BOOK_TEXT_ACCESSORS(Class, class_)
BOOK_TEXT_ACCESSORS(VolumnUrl, volumnUrl_)
#undef BOOK_TEXT_ACCESSORS

void MCBook::FillFromShelf(const MCShelfBookRecord& record) {
    siteId_ = record.SiteID;
    storyId_ = record.StoryID;
    siteName_ = record.SiteName;
    storyName_ = record.StoryName;
    SetAuthor(record.StoryAuthor);
    SetLastInfo(record.StoryLastInfo);
    SetPic(Db().GetStoryPic(record.SiteID, record.StoryID));
    SetVolumnUrl(Db().GetStoryVolumnURLFromHome(record.SiteID, record.StoryID));
}

bool MCBook::IsFinished() {
    ZRAutoLock lock(lock_);
    return finished_;
}

bool MCBook::IsStarted() {
    ZRAutoLock lock(lock_);
    return started_;
}

bool MCBook::IsChaptersPending() {
    ZRAutoLock lock(lock_);
    return chaptersPending_;
}

void MCBook::ClearChaptersPending() {
    ZRAutoLock lock(lock_);
    chaptersPending_ = false;
}

std::wstring MCBook::GetChapterPagePath(const std::wstring& chapterId) const {
    return ChapterTextPath(siteId_, storyId_, chapterId);
}

std::wstring MCBook::GetImagePath(const std::wstring& address) const {
    const std::wstring folder = BookFolderOf(MakeBookKey(siteId_, storyId_));
    return folder.empty() ? std::wstring() : folder + ImageFileName(address);
}

MCWinHttp*& MCBook::Slot(int32_t kind) {
    switch (kind) {
        case kBookInfo:
            return infoRequest_;
        case kBookCover:
            return coverRequest_;
        case kBookList:
            return listRequest_;
        default:
            return chapterRequest_;
    }
}

bool MCBook::IsBusy(int32_t kind) {
    return Slot(kind) != nullptr;
}

void MCBook::StartKind(int32_t kind, const std::wstring& url) {
    if (IsBusy(kind) || closing_) return;
    auto* request = new MCWinHttp(this);
    request->SetRequestType(kind);
    request->SetHostTag(kind == kBookCover ? GetHostTag() : HostTagForSite(siteId_));
    Slot(kind) = request;
    RequestManager().Start(request, url);
}

bool MCBook::RequestInfo() {
    ZRAutoLock lock(lock_);
    const std::wstring url = Sites().GetBookUrl(siteId_, storyId_);
    if (url.empty()) return false;
    StartKind(kBookInfo, url);
    return true;
}

void MCBook::RequestCover() {
    {
        ZRAutoLock lock(lock_);
        if (IsBusy(kBookCover)) return;
        if (!pic_.empty()) {
            const std::wstring coverPath = GetBookCoverPath(siteId_, storyId_);
            if (coverPath.empty() || platform::IsRegularFile(coverPath)) return;
            const std::wstring base = GetServiceApiBase();
            if (base.empty()) return;
            std::wstring url = base + L"/pc/book/cover?book_name=" +
                               UrlEncodeText(storyName_, true) + L"&author=" +
                               UrlEncodeText(author_, true) + L"&remote_url=" +
                               UrlEncodeText(pic_, true);
            StartKind(kBookCover, url);
            coverPending_ = false;
            return;
        }
        coverPending_ = true;
    }
    RequestInfo();
}

bool MCBook::RequestChapterList() {
    {
        ZRAutoLock lock(lock_);
        const std::wstring url = Sites().GetVolumnUrl(siteId_, storyId_, volumnUrl_);
        if (!url.empty()) {
            StartKind(kBookList, url);
            listPending_ = false;
            return true;
        }
        listPending_ = true;
    }
    return RequestInfo();
}

bool MCBook::IsCached(size_t index) const {
    return IsCachedPageComplete(GetChapterPagePath(chapters_[index].ChapterID));
}

std::wstring MCBook::ChapterUrl(size_t index) {
    return Sites().GetChapterUrl(siteId_, storyId_, volumnUrl_, chapters_[index].ChapterID);
}

bool MCBook::DownloadChapters() {
    bool needList = false;
    {
        ZRAutoLock lock(lock_);
        if (IsBusy(kBookChapter)) return true;
        started_ = true;
        chapters_.clear();
        Db().GetChapters(siteId_, storyId_, chapters_);
        if (chapters_.empty()) {
            chaptersPending_ = true;
            needList = true;
        } else {
            // Temporary files of chapters whose download was killed before
            // its rename.
            RemoveWriteLeftovers(BookFolderOf(MakeBookKey(siteId_, storyId_)));
            // The run starts at the first chapter not yet cached, so that the
            // first reply is that chapter's page. With every chapter cached the
            // first chapter is asked for once and the run ends on its reply.
            size_t first = 0;
            while (first < chapters_.size() && IsCached(first)) ++first;
            hasChapterPage_ = hasChapterPage_ || first > 0;
            runStart_ = first == chapters_.size();
            currentChapter_ = static_cast<int32_t>(runStart_ ? 0 : first);
            images_.clear();
            imageIndex_ = 0;
            const std::wstring url = ChapterUrl(currentChapter_);
            if (!url.empty()) {
                StartKind(kBookChapter, url);
                chaptersPending_ = false;
                return true;
            }
            chaptersPending_ = true;
        }
    }
    return needList ? RequestChapterList() : RequestInfo();
}

std::wstring MCBook::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    const int32_t kind = request->RequestType();
    std::wstring next;
    try {
        next = Dispatch(request, failed, kind);
    } catch (...) {
        next.clear();
    }
    if (next.empty()) {
        // The request's last reply: the kind is free again.
        ZRAutoLock lock(lock_);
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
        ZRRegexBudget budget = PageParseBudget(request);
        const SitePage page(Sites().GetCodePage(siteId_), request);
        const std::wstring author = Sites().ParseAuthor(siteId_, page);
        const std::wstring intro = Sites().ParseIntro(siteId_, page);
        const std::wstring last = Sites().ParseLastInfo(siteId_, page);
        const std::wstring cls = Sites().ParseClass(siteId_, page);
        const std::wstring state = Sites().ParseState(siteId_, page);
        const std::wstring folder = Sites().ParseVolumnUrlFromHome(siteId_, page);
        std::wstring pic;
        {
            ZRAutoLock lock(lock_);
            if (author_.empty()) author_ = author;
            if (intro_.empty()) intro_ = intro;
            if (!last.empty()) lastInfo_ = last;
            if (class_.empty()) class_ = cls;
            finished_ = FindNoCase(state, L"完结") != kNotFound;
            if (pic_.empty()) pic = Sites().ParsePic(siteId_, page);
            if (volumnUrl_.empty()) volumnUrl_ = folder;
        }
        if (!pic.empty()) {
            pic = ResolveUrl(pic, FinalAddress(request));
            Db().SetStoryPic(siteId_, storyId_, pic);
            ZRAutoLock lock(lock_);
            pic_ = pic;
            runCover = coverPending_;
        }
        const MCSiteRule* rule = Sites().FindSite(siteId_);
        ZRAutoLock lock(lock_);
        if (rule && !rule->ArticleVolumnURLFromHome.empty() && volumnUrl_.empty()) failed = true;
    }
    if (runCover) RequestCover();
    {
        ZRAutoLock lock(lock_);
        chaptersPending = chaptersPending_;
        if (failed) chaptersPending_ = false;
    }
    if (chaptersPending && !failed) DownloadChapters();
    {
        ZRAutoLock lock(lock_);
        listPending = listPending_;
        if (failed) listPending_ = false;
    }
    if (listPending && !failed) RequestChapterList();
    if (IBook* sink = sink_) sink->OnInfo(this, failed);
    return {};
}

std::wstring MCBook::OnCoverReply(MCWinHttp* request, bool failed) {
    if (failed) {
        if (request->StatusCode() == 302 && !request->GetLocation().empty()) {
            request->SetHostTag(std::wstring());
            return request->GetLocation();
        }
        return {};
    }
    auto& body = request->GetBody();
    if (body.Size() == 0) return {};
    const std::wstring path = GetBookCoverPath(siteId_, storyId_);
    if (path.empty()) return {};
    if (WriteBookFile(path, std::string(reinterpret_cast<const char*>(body.Data()), body.Size()))) {
        if (IBook* sink = sink_) sink->OnCover(this, true);
    }
    return {};
}

std::wstring MCBook::OnChapterListReply(MCWinHttp* request, bool failed) {
    // A list of many thousands of entries is held packed, and its page is
    // written straight in the ANSI code page: the page's text is never held
    // again in wide form.
    PackedChapterList kept;
    bool cut = false;
    const MCSiteRule* rule = Sites().FindSite(siteId_);
    if (!failed && rule && !rule->ArticleChapterNameID.empty()) {
        {
            ZRRegexBudget budget = PageParseBudget(request);
            const SitePage page(rule->CodePage, request);
            try {
                ForEachChapterItem(
                    *rule, page, [&](std::wstring name, std::wstring id) { kept.Add(name, id); },
                    [request] { return request->IsStopped(); });
            } catch (const std::exception&) {
                // The entries before the failure are kept.
                cut = true;
            }
            // A list the budget ended is not the whole list.
            cut = cut || budget.WasFoundSpent();
        }
        // Read through: the reply's body is not needed again.
        request->ClearBody();
        // A cut list never takes the place of a longer one.
        const bool store =
            !kept.Empty() && (!cut || kept.Size() > Db().CountChapters(siteId_, storyId_));
        if (store) {
            MCAddChapterTransaction transaction(Db());
            for (size_t i = 0; i < kept.Size() && !request->IsStopped(); ++i) {
                Db().SaveChapter(siteId_, storyId_, kept.Id(i), L"", kept.Name(i), L"",
                                 static_cast<int>(i));
            }
            transaction.End();
            ZRAutoLock lock(lock_);
            const std::wstring key = MakeBookKey(siteId_, storyId_);
            const std::wstring folder = BookFolderOf(key);
            if (!folder.empty()) {
                WriteBookFile(folder + key + L".list",
                              BuildAnsiChapterListPage(LoadChapterPageTemplate(), storyName_,
                                                       author_, siteName_, kept.Size(),
                                                       [&](size_t i) { return kept.Item(i); }));
            }
        }
    }
    bool chaptersPending;
    {
        ZRAutoLock lock(lock_);
        chaptersPending = chaptersPending_;
        if (chaptersPending && kept.Empty()) chaptersPending_ = false;
    }
    if (chaptersPending && !kept.Empty()) DownloadChapters();
    const MCChapterListOutcome outcome = kept.Empty() ? MCChapterListOutcome::kFailed
                                         : cut        ? MCChapterListOutcome::kCut
                                                      : MCChapterListOutcome::kWhole;
    if (IBook* sink = sink_) sink->OnChapterList(this, outcome);
    return {};
}

void MCBook::WriteChapterPage() {
    const MCChapterRecord& chapter = chapters_[currentChapter_];
    const std::wstring author = GetAuthor();
    const std::string page = BuildAnsiChapterPage(LoadChapterPageTemplate(), chapter.ChapterName,
                                                  author, siteName_, chapterText_, GetNowText());
    if (WriteBookFile(GetChapterPagePath(chapter.ChapterID), page)) hasChapterPage_ = true;
    std::string().swap(chapterText_);  // a big chapter is not kept until the next one
}

std::wstring MCBook::OnChapterReply(MCWinHttp* request, bool failed) {
    if (runStart_) {
        // Every chapter was cached when the run started.
        runStart_ = false;
        hasChapterPage_ = true;
        if (IBook* sink = sink_) sink->OnChaptersDone(this, false);
        return {};
    }
    if (currentChapter_ < 0 || static_cast<size_t>(currentChapter_) >= chapters_.size()) {
        return {};
    }
    if (!images_.empty()) {
        // The reply is the image at the image index.
        const ChapterImage& image = images_[imageIndex_];
        std::wstring replacement = image.second;
        if (!failed) {
            auto& body = request->GetBody();
            replacement = StoreChapterImage(
                BookFolderOf(MakeBookKey(siteId_, storyId_)),
                std::string(reinterpret_cast<const char*>(body.Data()), body.Size()), image.second);
        }
        ReplaceAllNoCase(chapterText_, WideToAnsi(image.first), WideToAnsi(replacement));
        ++imageIndex_;
        if (static_cast<size_t>(imageIndex_) < images_.size()) {
            return images_[imageIndex_].second;
        }
        images_.clear();
        WriteChapterPage();
        return NextChapter();
    }
    if (!failed) {
        ZRRegexBudget budget = PageParseBudget(request);
        {
            const SitePage page(Sites().GetCodePage(siteId_), request);
            chapterText_ = Sites().ParseChapterText(siteId_, page);
        }
        // Read through: the reply's body is not needed again.
        request->ClearBody();
        chapterText_ = TrimAndIndent(std::move(chapterText_));
        imageIndex_ = 0;
        images_ = CollectImages(FinalAddress(request), chapterText_);
        if (!images_.empty()) {
            chapterText_ = CenterDivs(std::move(chapterText_));
            return images_.front().second;
        }
        if (!chapterText_.empty()) {
            chapterText_ = CollapseBreakPairs(std::move(chapterText_));
            WriteChapterPage();
        }
    }
    return NextChapter();
}

std::wstring MCBook::NextChapter() {
    while (static_cast<size_t>(++currentChapter_) < chapters_.size()) {
        if (IsCached(currentChapter_)) {
            hasChapterPage_ = true;
            continue;
        }
        std::wstring url;
        {
            ZRAutoLock lock(lock_);
            url = ChapterUrl(currentChapter_);
        }
        if (url.empty()) continue;
        if (IBook* sink = sink_) {
            sink->OnChapterProgress(this, currentChapter_, static_cast<int32_t>(chapters_.size()));
        }
        return url;
    }
    if (IBook* sink = sink_) sink->OnChaptersDone(this, !hasChapterPage_);
    return {};
}

}  // namespace Korvane
