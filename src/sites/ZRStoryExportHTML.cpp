#include "sites/ZRStoryExportHTML.h"

#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "sites/BookFiles.h"
#include "sites/CachePage.h"

namespace Korvane {

ZRStoryExportHTML::ZRStoryExportHTML(IStoryExportHTML* listener)
    : m_template(LoadChapterPageTemplate()), m_listener(listener) {}

void ZRStoryExportHTML::SetBookInfo(const std::wstring& title, const std::wstring& author,
                                    const std::wstring& siteName) {
    m_title = title;
    m_author = author;
    m_siteName = siteName;
}

std::wstring ZRStoryExportHTML::BookFolder() const {
    return BookFolderOf(m_bookKey);
}

std::wstring ZRStoryExportHTML::WriteChapterPage(const std::wstring& chapterId,
                                                 const std::wstring& author,
                                                 const std::wstring& chapterName,
                                                 const std::wstring& text,
                                                 const std::wstring& siteName) {
    const std::wstring folder = BookFolder();
    const std::wstring path = folder + ChapterFileName(chapterId);
    const std::wstring now = GetNowText();
    WritePageFile(path, BuildChapterPage(m_template, chapterName, author, siteName, text, now));
    return path;
}

void ZRStoryExportHTML::WriteChapterList() {
    std::wstring table = BuildChapterTable(m_chapters, [this](const std::wstring& name) {
        if (m_listener) m_listener->OnExportProgress(name);
    });
    WritePageFile(BookFolder() + m_bookKey + L".list",
                  BuildChapterListPage(m_template, m_title, m_author, m_siteName, table));
}

std::wstring ZRStoryExportHTML::WriteImage(const std::string& bytes, const std::wstring& address) {
    return StoreChapterImage(BookFolder(), bytes, address);
}

void ZRStoryExportHTML::WriteCover() {
    if (!m_cover.empty()) WriteBookFile(BookFolder() + L"cover.jpg", m_cover);
}

}  // namespace Korvane
