// Writes a downloaded book as an EPUB 2 file: a cover page, one XHTML page
// per named chapter, the images the chapters show, the navigation document
// (toc.ncx) and the package document (content.opf), from the templates
// HTML 606-612. The book is put together in a private temporary folder and
// zipped to a hidden partial file in the export folder, which becomes the
// book's file only when the export has finished (ExportLeftovers.h).
#pragma once

#include <tinyxml2.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "export/ZRJclCompressArchive.h"

namespace Korvane {

class ExportClaim;
class ZRExportEPUB;

class IExportEPUB {
public:
    // Called on the export thread for each chapter in turn, as it is added to
    // the book (its page is made on a worker thread beforehand).
    virtual void OnExportProgress(ZRExportEPUB* exporter, int done, int total,
                                  const std::wstring& chapterName) = 0;

protected:
    ~IExportEPUB() = default;
};

class ZRExportEPUB {
public:
    // Loads the templates (empty when missing).
    ZRExportEPUB();
    virtual ~ZRExportEPUB() = default;

    // The book's chapters and their cached texts, the book folder, key and
    // site name; *cancel non-zero stops.
    void LoadChapters(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel);

    // Writes folder/<title>.epub with the chapters from index start on and
    // returns its path; the name is shortened to fit the file system, and
    // holds the site name when another book's file has the title's name
    // (ChooseExportPath). A cancelled or failed export returns an empty path
    // and leaves the folder as it was. Leftovers of killed exports are
    // removed first.
    std::wstring Export(const std::wstring& folder, int start, const std::atomic<int>* cancel);

    // The book's name, author and introduction (the introduction is not
    // written), set by the caller before the export.
    void SetBook(const std::wstring& title, const std::wstring& author, const std::wstring& intro);
    const std::wstring& GetTitle() const { return title_; }
    // Progress sink; null for none.
    void SetListener(IExportEPUB* listener) { listener_ = listener; }
    // The chapters LoadChapters found, with their texts.
    const std::vector<MCChapterRecord>& GetChapters() const { return chapters_; }

private:
    struct Work;
    bool Build(Work& work, int start, const std::atomic<int>* cancel);
    bool WriteCover(Work& work);
    bool ParseDocuments(Work& work);
    bool AddChapter(Work& work, size_t index, int order);
    std::wstring CopyImage(Work& work, const std::wstring& src);
    bool WriteDocuments(Work& work);
    bool Zip(Work& work, const std::wstring& target, ExportClaim& claim,
             const std::atomic<int>* cancel);

    std::vector<MCChapterRecord> chapters_;
    std::wstring title_;
    std::wstring author_;
    std::wstring intro_;
    std::wstring bookFolder_;  // ends with '/'
    std::wstring bookKey_;
    std::wstring siteName_;
    std::string chapterTemplate_;
    std::string ncxTemplate_;
    std::string opfTemplate_;
    tinyxml2::XMLDocument ncx_;
    tinyxml2::XMLDocument opf_;
    ZRJclCompressArchive archive_;
    IExportEPUB* listener_ = nullptr;
};

}  // namespace Korvane
