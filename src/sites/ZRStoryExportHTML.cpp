#include "sites/ZRStoryExportHTML.h"

#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "sites/BookFiles.h"
#include "sites/CachePage.h"

namespace Korvane {

ZRStoryExportHTML::ZRStoryExportHTML(IStoryExportHTML* listener)
    : template_(LoadChapterPageTemplate()), listener_(listener) {}

void ZRStoryExportHTML::SetBookInfo(const std::wstring& title, const std::wstring& author,
                                    const std::wstring& siteName) {
    title_ = title;
    author_ = author;
    siteName_ = siteName;
}

std::wstring ZRStoryExportHTML::BookFolder() const {
    return BookFolderOf(bookKey_);
}

std::wstring ZRStoryExportHTML::WriteChapterPage(const std::wstring& chapterId,
                                                 const std::wstring& author,
                                                 const std::wstring& chapterName,
                                                 const std::wstring& text,
                                                 const std::wstring& siteName) {
    const std::wstring folder = BookFolder();
    const std::wstring path = folder + ChapterFileName(chapterId);
    const std::wstring now = GetNowText();
    WritePageFile(path, BuildChapterPage(template_, chapterName, author, siteName, text, now));
    return path;
}

std::wstring ZRStoryExportHTML::WriteAnsiChapterPage(const std::wstring& chapterId,
                                                     const std::wstring& author,
                                                     const std::wstring& chapterName,
                                                     std::string_view text,
                                                     const std::wstring& siteName) {
    const std::wstring path = BookFolder() + ChapterFileName(chapterId);
    WriteBookFile(
        path, BuildAnsiChapterPage(template_, chapterName, author, siteName, text, GetNowText()));
    return path;
}

void ZRStoryExportHTML::WriteChapterList() {
    std::wstring table = BuildChapterTable(chapters_, [this](const std::wstring& name) {
        if (listener_) listener_->OnExportProgress(name);
    });
    WritePageFile(BookFolder() + bookKey_ + L".list",
                  BuildChapterListPage(template_, title_, author_, siteName_, table));
}

std::wstring ZRStoryExportHTML::WriteImage(const std::string& bytes, const std::wstring& address) {
    return StoreChapterImage(BookFolder(), bytes, address);
}

void ZRStoryExportHTML::WriteCover() {
    if (!cover_.empty()) WriteBookFile(BookFolder() + L"cover.jpg", cover_);
}

}  // namespace Korvane
