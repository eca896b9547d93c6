#include "export/ZRExportEPUB.h"

#include <algorithm>

#include "base/Files.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/ZRResource.h"
#include "base/zip/ZROrderedWork.h"
#include "database/BookPaths.h"
#include "export/BookUuid.h"
#include "export/ChapterHtml.h"
#include "export/EpubPages.h"
#include "export/ExportChapters.h"
#include "export/ExportLeftovers.h"
#include "export/ExportTarget.h"
#include "export/XmlFunctions.h"
#include "platform/core/FileSystem.h"
#include "sites/CachePage.h"

namespace Korvane {

namespace {

constexpr unsigned kContainerId = 606;
constexpr unsigned kOpfId = 607;
constexpr unsigned kChapterId = 608;
constexpr unsigned kCoverPageId = 609;
constexpr unsigned kStyleId = 610;
constexpr unsigned kMimetypeId = 611;
constexpr unsigned kNcxId = 612;

// Images larger than this are left out of the book.
constexpr uint64_t kMaxImageBytes = 32u << 20;

const char kUtf8Bom[] = "\xEF\xBB\xBF";

std::string ResourceBytes(unsigned id) {
    const auto data = FindResourceData("HTML", id);
    return data ? std::string(*data) : std::string();
}

bool WriteFile(const std::wstring& path, std::string_view bytes) {
    platform::File file;
    if (!file.Open(path, platform::File::Access::Write, platform::File::Creation::CreateAlways)) {
        return false;
    }
    return file.WriteAll(bytes.data(), bytes.size()) && file.Close();
}

// A regular file of the book folder (never a link), at most maxBytes long.
bool ReadBookFile(const std::wstring& path, std::string& bytes) {
    platform::FileStatus status;
    if (!platform::GetFileStatus(path, status, false) || status.IsLink() || status.IsDirectory() ||
        status.size > kMaxImageBytes) {
        return false;
    }
    return platform::ReadWholeFile(path, bytes, kMaxImageBytes);
}

// A new private folder in the system's temporary folder, claimed as long as
// the claim is held.
std::wstring MakeWorkFolder(ExportClaim& claim) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring path = platform::TempFolder() + NewWorkFolderName() + L"/";
        if (platform::MakeDirectory(path, 0700)) {
            claim.Claim(WorkFolderClaimPath(path));
            return path;
        }
    }
    return {};
}

// A chapter's page file: its index in the book + ".html".
std::wstring ChapterPageName(size_t index) {
    return std::to_wstring(index) + L".html";
}

// A chapter page in UTF-8: the template with the chapter's name and body.
std::string ChapterPageBytes(const std::wstring& pageTemplate, const std::wstring& chapterName,
                             const std::wstring& body) {
    return WideToUtf8(FillTemplateFields(
        pageTemplate,
        {{L"Title", XmlEscape(DecodeNameEntities(chapterName))}, {L"Content", body}}));
}

}  // namespace

struct ZRExportEPUB::Work {
    ExportClaim claim;    // held on the work folder
    std::wstring folder;  // the private work folder, ends with '/'
    std::wstring oebps;   // folder + "OEBPS/"
    std::wstring identifier;
    std::map<std::wstring, std::wstring> images;  // book-folder name -> href
    int imageCount = 0;
    int pages = 0;
    tinyxml2::XMLElement* navMap = nullptr;
    tinyxml2::XMLElement* manifest = nullptr;
    tinyxml2::XMLElement* spine = nullptr;

    ~Work() {
        if (!folder.empty()) platform::RemoveTree(folder);
    }
};

ZRExportEPUB::ZRExportEPUB()
    : chapterTemplate_(LoadResourceText(kChapterId)),
      ncxTemplate_(LoadResourceText(kNcxId)),
      opfTemplate_(LoadResourceText(kOpfId)) {}

void ZRExportEPUB::SetBook(const std::wstring& title, const std::wstring& author,
                           const std::wstring& intro) {
    title_ = title;
    author_ = author;
    intro_ = intro;
}

void ZRExportEPUB::LoadChapters(const std::wstring& siteId, const std::wstring& storyId,
                                const std::atomic<int>* cancel) {
    bookKey_ = MakeBookKey(siteId, storyId);
    bookFolder_ = BookFolderPath(siteId, storyId);
    siteName_ = BookSiteName(siteId, storyId);
    LoadChapterTexts(siteId, storyId, cancel, chapters_);
}

std::wstring ZRExportEPUB::Export(const std::wstring& folder, int start,
                                  const std::atomic<int>* cancel) {
    const std::wstring dir = ExportFolderWithSlash(folder);
    if (dir.empty() || IsCancelled(cancel)) return {};
    RemoveExportLeftovers(dir);
    Work work;
    work.folder = MakeWorkFolder(work.claim);
    if (work.folder.empty()) return {};
    work.oebps = work.folder + L"OEBPS/";
    if (!Build(work, start < 0 ? 0 : start, cancel) || IsCancelled(cancel)) return {};

    // A hidden name of our own beside the result, renamed into place at the end.
    const std::wstring partial = dir + NewPartialName(L".epub");
    ExportClaim claim;
    ExportRecord record(bookFolder_);
    std::wstring path;
    if (Zip(work, partial, claim, cancel) && !IsCancelled(cancel)) {
        path = ChooseExportPath(dir, title_, siteName_, L".epub", record);
    }
    if (path.empty() || !RenameFile(partial, path)) {
        archive_.Close();
        platform::RemoveFile(partial);
        return {};
    }
    record.Add(path);
    return path;
}

bool ZRExportEPUB::Build(Work& work, int start, const std::atomic<int>* cancel) {
    work.identifier = BookUuidUrn(bookKey_);
    if (!platform::MakeDirectory(work.oebps, 0700) ||
        !platform::MakeDirectory(work.folder + L"META-INF", 0700)) {
        return false;
    }
    if (!WriteFile(work.folder + L"mimetype", ResourceBytes(kMimetypeId)) ||
        !WriteFile(work.folder + L"META-INF/container.xml", ResourceBytes(kContainerId)) ||
        !WriteFile(work.oebps + L"default.css", ResourceBytes(kStyleId))) {
        return false;
    }
    if (!ParseDocuments(work) || !WriteCover(work)) return false;

    // Chapter pages are made and written on worker threads; a page with
    // images waits for its turn here, where its images are copied. The
    // navigation and package entries are added here, in chapter order.
    const int total = static_cast<int>(chapters_.size());
    const std::wstring pageTemplate = Utf8StringToWide(chapterTemplate_);
    const auto noImage = [](const std::wstring&) { return std::wstring(); };
    struct Page {
        bool written = false;
        bool failed = false;
        std::vector<ChapterBlock> blocks;  // of a page with images, not yet written
    };
    const size_t first = static_cast<size_t>(std::min(start, total));
    const bool whole = RunInOrder<Page>(
        static_cast<size_t>(total) - first,
        [&](size_t k) {
            const size_t i = first + k;
            const MCChapterRecord& chapter = chapters_[i];
            Page page;
            if (chapter.ChapterName.empty()) return page;
            page.blocks = ParseChapterHtml(chapter.ChapterContent);
            const bool images = std::any_of(
                page.blocks.begin(), page.blocks.end(),
                [](const ChapterBlock& b) { return b.kind == ChapterBlock::Kind::Image; });
            if (images) return page;
            page.written = true;
            page.failed = !WriteFile(work.oebps + ChapterPageName(i),
                                     ChapterPageBytes(pageTemplate, chapter.ChapterName,
                                                      BuildChapterBody(page.blocks, noImage)));
            page.blocks.clear();
            return page;
        },
        [&](size_t k, Page& page) {
            const size_t i = first + k;
            const MCChapterRecord& chapter = chapters_[i];
            if (listener_) {
                listener_->OnExportProgress(this, static_cast<int>(i) + 1, total,
                                            chapter.ChapterName);
            }
            if (chapter.ChapterName.empty()) return true;
            if (page.failed) return false;
            if (!page.written) {
                const std::wstring body = BuildChapterBody(
                    page.blocks, [&](const std::wstring& src) { return CopyImage(work, src); });
                if (!WriteFile(work.oebps + ChapterPageName(i),
                               ChapterPageBytes(pageTemplate, chapter.ChapterName, body))) {
                    return false;
                }
            }
            return AddChapter(work, i, ++work.pages);
        },
        [cancel] { return IsCancelled(cancel); });
    if (!whole) return false;
    if (work.pages == 0) {
        // A navigation map needs one entry: the cover page stands in.
        tinyxml2::XMLElement* point = AddChildElement(L"navPoint", work.navMap, ncx_);
        SetElementAttribute(L"id", L"navpoint-1", point);
        SetElementAttribute(L"playOrder", L"1", point);
        AppendXmlText(DecodeNameEntities(title_),
                      AddChildElement(L"text", AddChildElement(L"navLabel", point, ncx_), ncx_));
        SetElementAttribute(L"src", L"cover.html", AddChildElement(L"content", point, ncx_));
    }
    return WriteDocuments(work);
}

bool ZRExportEPUB::ParseDocuments(Work& work) {
    const std::wstring title = XmlEscape(DecodeNameEntities(title_));
    const std::wstring author = XmlEscape(DecodeNameEntities(author_));
    const std::vector<std::pair<std::wstring, std::wstring>> fields = {
        {L"Title", title},
        {L"Author", author},
        {L"Date", GetTodayText()},
        {L"Identifier", work.identifier}};
    const std::string ncx = WideToUtf8(FillTemplateFields(Utf8StringToWide(ncxTemplate_), fields));
    const std::string opf = WideToUtf8(FillTemplateFields(Utf8StringToWide(opfTemplate_), fields));
    if (ncx_.Parse(ncx.c_str(), ncx.size()) != tinyxml2::XML_SUCCESS ||
        opf_.Parse(opf.c_str(), opf.size()) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    work.navMap = FindChildElement(L"ncx", L"navMap", ncx_);
    work.manifest = FindChildElement(L"package", L"manifest", opf_);
    work.spine = FindChildElement(L"package", L"spine", opf_);
    return work.navMap && work.manifest && work.spine;
}

bool ZRExportEPUB::WriteCover(Work& work) {
    const std::wstring title = DecodeNameEntities(title_);
    const std::wstring author = DecodeNameEntities(author_);
    std::wstring cover;
    std::string bytes;
    if (!bookFolder_.empty() && ReadBookFile(bookFolder_ + L"cover.jpg", bytes)) {
        const ImageKind kind = SniffImageKind(bytes);
        if (!kind.mediaType.empty()) {
            const std::wstring name = L"cover" + kind.extension;
            if (!WriteFile(work.oebps + name, bytes)) return false;
            tinyxml2::XMLElement* item = AddChildElement(L"item", work.manifest, opf_);
            SetElementAttribute(L"id", L"cover-image", item);
            SetElementAttribute(L"href", name, item);
            SetElementAttribute(L"media-type", kind.mediaType, item);
            cover = L"<img src=\"" + name + L"\" alt=\"" + XmlEscape(title) + L"\" />";
        }
    }
    if (cover.empty()) {
        cover = L"<h1 class=\"cover-title\">" + XmlEscape(title) +
                L"</h1>\n<p class=\"cover-author\">" + XmlEscape(author) + L"</p>";
    }
    const std::wstring page = FillTemplateFields(Utf8StringToWide(ResourceBytes(kCoverPageId)),
                                                 {{L"Title", XmlEscape(title + L" - " + author)},
                                                  {L"create", L"Vellora"},
                                                  {L"Cover", cover}});
    return WriteFile(work.oebps + L"cover.html", WideToUtf8(page));
}

std::wstring ZRExportEPUB::CopyImage(Work& work, const std::wstring& src) {
    const std::wstring name = BookImageName(src, bookFolder_);
    if (name.empty() || bookFolder_.empty()) return {};
    const auto known = work.images.find(name);
    if (known != work.images.end()) return known->second;
    std::string bytes;
    std::wstring href;
    if (ReadBookFile(bookFolder_ + name, bytes)) {
        const ImageKind kind = SniffImageKind(bytes);
        if (!kind.mediaType.empty()) {
            const int number = ++work.imageCount;
            const std::wstring file = L"i" + std::to_wstring(number) + kind.extension;
            if (platform::MakeDirectoryTree(work.oebps + L"images", 0700) &&
                WriteFile(work.oebps + L"images/" + file, bytes)) {
                href = L"images/" + file;
                tinyxml2::XMLElement* item = AddChildElement(L"item", work.manifest, opf_);
                SetElementAttribute(L"id", L"img" + std::to_wstring(number), item);
                SetElementAttribute(L"href", href, item);
                SetElementAttribute(L"media-type", kind.mediaType, item);
            }
        }
    }
    work.images.emplace(name, href);
    return href;
}

bool ZRExportEPUB::AddChapter(Work& work, size_t index, int order) {
    const MCChapterRecord& chapter = chapters_[index];
    const std::wstring name = DecodeNameEntities(chapter.ChapterName);
    const std::wstring number = std::to_wstring(index);
    const std::wstring file = ChapterPageName(index);
    tinyxml2::XMLElement* point = AddChildElement(L"navPoint", work.navMap, ncx_);
    SetElementAttribute(L"id", L"navpoint-" + std::to_wstring(order), point);
    SetElementAttribute(L"playOrder", std::to_wstring(order), point);
    AppendXmlText(name, AddChildElement(L"text", AddChildElement(L"navLabel", point, ncx_), ncx_));
    SetElementAttribute(L"src", file, AddChildElement(L"content", point, ncx_));

    tinyxml2::XMLElement* item = AddChildElement(L"item", work.manifest, opf_);
    SetElementAttribute(L"id", L"c" + number, item);
    SetElementAttribute(L"href", file, item);
    SetElementAttribute(L"media-type", L"application/xhtml+xml", item);
    SetElementAttribute(L"idref", L"c" + number, AddChildElement(L"itemref", work.spine, opf_));
    return true;
}

bool ZRExportEPUB::WriteDocuments(Work& work) {
    tinyxml2::XMLPrinter ncx;
    ncx_.Print(&ncx);
    tinyxml2::XMLPrinter opf;
    opf_.Print(&opf);
    return WriteFile(work.oebps + L"toc.ncx", kUtf8Bom + std::string(ncx.CStr())) &&
           WriteFile(work.oebps + L"content.opf", kUtf8Bom + std::string(opf.CStr()));
}

bool ZRExportEPUB::Zip(Work& work, const std::wstring& target, ExportClaim& claim,
                       const std::atomic<int>* cancel) {
    if (!archive_.Create(target)) return false;
    claim.Claim(target);
    const bool added = archive_.AddStoredFile(L"mimetype", work.folder + L"mimetype") &&
                       archive_.AddFolder(L"OEBPS", work.folder + L"OEBPS", cancel) &&
                       archive_.AddFolder(L"META-INF", work.folder + L"META-INF", cancel);
    const bool closed = archive_.Close();
    return added && closed;
}

}  // namespace Korvane
