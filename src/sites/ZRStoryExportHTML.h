// Writes the files of a book folder for the book reader: chapter pages,
// chapter images, the cover and the chapter-list page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sites/MCChapterItem.h"

namespace Korvane {

class IStoryExportHTML {
public:
    virtual void OnExportProgress(const std::wstring& chapterName) = 0;

protected:
    ~IStoryExportHTML() = default;
};

class ZRStoryExportHTML {
public:
    explicit ZRStoryExportHTML(IStoryExportHTML* listener = nullptr);
    virtual ~ZRStoryExportHTML() = default;

    // Writes the chapter page; returns its path (also when writing failed).
    std::wstring WriteChapterPage(const std::wstring& chapterId, const std::wstring& author,
                                  const std::wstring& chapterName, const std::wstring& text,
                                  const std::wstring& siteName);
    // The same from chapter text in the ANSI code page, which never takes a
    // wide form on its way to the page.
    std::wstring WriteAnsiChapterPage(const std::wstring& chapterId, const std::wstring& author,
                                      const std::wstring& chapterName, std::string_view text,
                                      const std::wstring& siteName);
    void WriteChapterList();
    // Path of the stored image, or the address when nothing was stored.
    std::wstring WriteImage(const std::string& bytes, const std::wstring& address);
    void WriteCover();

    void SetChapters(const std::vector<MCChapterItem>& chapters) { chapters_ = chapters; }
    const std::vector<MCChapterItem>& GetChapters() const { return chapters_; }
    void SetCover(std::string bytes) { cover_ = std::move(bytes); }
    void SetBookInfo(const std::wstring& title, const std::wstring& author,
                     const std::wstring& siteName);
    void SetBookKey(const std::wstring& key) { bookKey_ = key; }
    const std::wstring& GetBookKey() const { return bookKey_; }
    // The book folder, ending with '/'; empty without a download folder.
    std::wstring BookFolder() const;

private:
    std::vector<MCChapterItem> chapters_;
    std::string cover_;
    std::wstring template_;
    std::wstring title_;
    std::wstring author_;
    std::wstring siteName_;
    std::wstring bookKey_;
    IStoryExportHTML* listener_;
};

}  // namespace Korvane
