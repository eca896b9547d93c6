#include "export/ZRExportEPUB.h"

#include "base/Files.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/ZRResource.h"
#include "database/BookPaths.h"
#include "export/BookUuid.h"
#include "export/EpubPages.h"
#include "export/ExportChapters.h"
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

// A new private folder in the system's temporary folder.
std::wstring MakeWorkFolder() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring path = platform::TempFolder() + L"tomel-epub-" + NewGuidString() + L"/";
        if (platform::MakeDirectory(path, 0700)) return path;
    }
    return {};
}

}  // namespace

struct ZRExportEPUB::Work {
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
    : ChapterTemplate(LoadResourceText(kChapterId)),
      NcxTemplate(LoadResourceText(kNcxId)),
      OpfTemplate(LoadResourceText(kOpfId)) {}

void ZRExportEPUB::LoadChapters(const std::wstring& siteId, const std::wstring& storyId,
                                const std::atomic<int>* cancel) {
    BookKey = MakeBookKey(siteId, storyId);
    BookFolder = BookFolderPath(siteId, storyId);
    LoadChapterTexts(siteId, storyId, cancel, ImageChapters::Keep, Chapters);
}

std::wstring ZRExportEPUB::Export(const std::wstring& folder, int start,
                                  const std::atomic<int>* cancel) {
    const std::wstring dir = ExportFolderWithSlash(folder);
    if (dir.empty() || IsCancelled(cancel)) return {};
    Work work;
    work.folder = MakeWorkFolder();
    if (work.folder.empty()) return {};
    work.oebps = work.folder + L"OEBPS/";
    if (!Build(work, start < 0 ? 0 : start, cancel) || IsCancelled(cancel)) return {};

    const std::wstring path = dir + MakeSafeFileName(Title) + L".epub";
    // A hidden name of our own beside the result, renamed into place at the end.
    const std::wstring partial = dir + L"." + NewGuidString() + L".epub.part";
    if (!Zip(work, partial) || IsCancelled(cancel) || !RenameFile(partial, path)) {
        Archive.Close();
        platform::RemoveFile(partial);
        return {};
    }
    return path;
}

bool ZRExportEPUB::Build(Work& work, int start, const std::atomic<int>* cancel) {
    work.identifier = BookUuidUrn(BookKey);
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

    const int total = static_cast<int>(Chapters.size());
    for (int i = start; i < total; ++i) {
        if (IsCancelled(cancel)) return false;
        const MCChapterRecord& chapter = Chapters[static_cast<size_t>(i)];
        if (Listener) Listener->OnExportProgress(this, i + 1, total, chapter.ChapterName);
        if (chapter.ChapterName.empty()) continue;
        if (!WriteChapter(work, static_cast<size_t>(i), ++work.pages)) return false;
    }
    if (work.pages == 0) {
        // A navigation map needs one entry: the cover page stands in.
        tinyxml2::XMLElement* point = AddChildElement(L"navPoint", work.navMap, NcxDocument);
        SetElementAttribute(L"id", L"navpoint-1", point);
        SetElementAttribute(L"playOrder", L"1", point);
        AppendXmlText(DecodeNameEntities(Title),
                      AddChildElement(L"text", AddChildElement(L"navLabel", point, NcxDocument),
                                      NcxDocument));
        SetElementAttribute(L"src", L"cover.html", AddChildElement(L"content", point, NcxDocument));
    }
    return WriteDocuments(work);
}

bool ZRExportEPUB::ParseDocuments(Work& work) {
    const std::wstring title = XmlEscape(DecodeNameEntities(Title));
    const std::wstring author = XmlEscape(DecodeNameEntities(Author));
    const std::vector<std::pair<std::wstring, std::wstring>> fields = {
        {L"Title", title},
        {L"Author", author},
        {L"Date", GetTodayText()},
        {L"Identifier", work.identifier}};
    const std::string ncx = WideToUtf8(FillTemplateFields(Utf8StringToWide(NcxTemplate), fields));
    const std::string opf = WideToUtf8(FillTemplateFields(Utf8StringToWide(OpfTemplate), fields));
    if (NcxDocument.Parse(ncx.c_str(), ncx.size()) != tinyxml2::XML_SUCCESS ||
        OpfDocument.Parse(opf.c_str(), opf.size()) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    work.navMap = FindChildElement(L"ncx", L"navMap", NcxDocument);
    work.manifest = FindChildElement(L"package", L"manifest", OpfDocument);
    work.spine = FindChildElement(L"package", L"spine", OpfDocument);
    return work.navMap && work.manifest && work.spine;
}

bool ZRExportEPUB::WriteCover(Work& work) {
    const std::wstring title = DecodeNameEntities(Title);
    const std::wstring author = DecodeNameEntities(Author);
    std::wstring cover;
    std::string bytes;
    if (!BookFolder.empty() && ReadBookFile(BookFolder + L"cover.jpg", bytes)) {
        const ImageKind kind = SniffImageKind(bytes);
        if (!kind.mediaType.empty()) {
            const std::wstring name = L"cover" + kind.extension;
            if (!WriteFile(work.oebps + name, bytes)) return false;
            tinyxml2::XMLElement* item = AddChildElement(L"item", work.manifest, OpfDocument);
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
    const std::wstring name = BookImageName(src, BookFolder);
    if (name.empty() || BookFolder.empty()) return {};
    const auto known = work.images.find(name);
    if (known != work.images.end()) return known->second;
    std::string bytes;
    std::wstring href;
    if (ReadBookFile(BookFolder + name, bytes)) {
        const ImageKind kind = SniffImageKind(bytes);
        if (!kind.mediaType.empty()) {
            const int number = ++work.imageCount;
            const std::wstring file = L"i" + std::to_wstring(number) + kind.extension;
            if (platform::MakeDirectoryTree(work.oebps + L"images", 0700) &&
                WriteFile(work.oebps + L"images/" + file, bytes)) {
                href = L"images/" + file;
                tinyxml2::XMLElement* item = AddChildElement(L"item", work.manifest, OpfDocument);
                SetElementAttribute(L"id", L"img" + std::to_wstring(number), item);
                SetElementAttribute(L"href", href, item);
                SetElementAttribute(L"media-type", kind.mediaType, item);
            }
        }
    }
    work.images.emplace(name, href);
    return href;
}

bool ZRExportEPUB::WriteChapter(Work& work, size_t index, int order) {
    const MCChapterRecord& chapter = Chapters[index];
    const std::wstring name = DecodeNameEntities(chapter.ChapterName);
    const std::wstring number = std::to_wstring(index);
    const std::wstring file = number + L".html";
    const std::wstring body =
        BuildChapterBody(TrimAndIndent(chapter.ChapterContent),
                         [&](const std::wstring& src) { return CopyImage(work, src); });
    const std::wstring page = FillTemplateFields(Utf8StringToWide(ChapterTemplate),
                                                 {{L"Title", XmlEscape(name)}, {L"Content", body}});
    if (!WriteFile(work.oebps + file, WideToUtf8(page))) return false;

    tinyxml2::XMLElement* point = AddChildElement(L"navPoint", work.navMap, NcxDocument);
    SetElementAttribute(L"id", L"navpoint-" + std::to_wstring(order), point);
    SetElementAttribute(L"playOrder", std::to_wstring(order), point);
    AppendXmlText(name, AddChildElement(L"text", AddChildElement(L"navLabel", point, NcxDocument),
                                        NcxDocument));
    SetElementAttribute(L"src", file, AddChildElement(L"content", point, NcxDocument));

    tinyxml2::XMLElement* item = AddChildElement(L"item", work.manifest, OpfDocument);
    SetElementAttribute(L"id", L"c" + number, item);
    SetElementAttribute(L"href", file, item);
    SetElementAttribute(L"media-type", L"application/xhtml+xml", item);
    SetElementAttribute(L"idref", L"c" + number,
                        AddChildElement(L"itemref", work.spine, OpfDocument));
    return true;
}

bool ZRExportEPUB::WriteDocuments(Work& work) {
    tinyxml2::XMLPrinter ncx;
    NcxDocument.Print(&ncx);
    tinyxml2::XMLPrinter opf;
    OpfDocument.Print(&opf);
    return WriteFile(work.oebps + L"toc.ncx", kUtf8Bom + std::string(ncx.CStr())) &&
           WriteFile(work.oebps + L"content.opf", kUtf8Bom + std::string(opf.CStr()));
}

bool ZRExportEPUB::Zip(Work& work, const std::wstring& target) {
    if (!Archive.Create(target)) return false;
    const bool added = Archive.AddStoredFile(L"mimetype", work.folder + L"mimetype") &&
                       Archive.AddFolder(L"OEBPS", work.folder + L"OEBPS") &&
                       Archive.AddFolder(L"META-INF", work.folder + L"META-INF");
    const bool closed = Archive.Close();
    return added && closed;
}

}  // namespace Korvane
