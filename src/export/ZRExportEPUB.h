// Writes a downloaded book as an EPUB 2 file: a cover page, one XHTML page
// per named chapter, the images the chapters show, the navigation document
// (toc.ncx) and the package document (content.opf), from the templates
// HTML 606-612. The book is put together in a private temporary folder and
// zipped to a temporary name in the export folder, which becomes the
// book's file only when the export has finished.
#pragma once

#include <tinyxml2.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "export/ZRJclCompressArchive.h"

namespace Korvane {

class ZRExportEPUB;

class IExportEPUB {
public:
    // Called on the export thread before each chapter is written.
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

    // The book's chapters and their cached texts, the book folder and key;
    // *cancel non-zero stops.
    void LoadChapters(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel);

    // Writes folder/<title>.epub with the chapters from index start on and
    // returns its path. A cancelled or failed export returns an empty path
    // and leaves the folder as it was.
    std::wstring Export(const std::wstring& folder, int start, const std::atomic<int>* cancel);

    std::vector<MCChapterRecord> Chapters;
    std::wstring Title;
    std::wstring Author;
    std::wstring Intro;       // not written
    std::wstring BookFolder;  // ends with '/'
    std::wstring BookKey;
    std::string ChapterTemplate;
    std::string NcxTemplate;
    std::string OpfTemplate;
    tinyxml2::XMLDocument NcxDocument;
    tinyxml2::XMLDocument OpfDocument;
    ZRJclCompressArchive Archive;
    IExportEPUB* Listener = nullptr;

private:
    struct Work;
    bool Build(Work& work, int start, const std::atomic<int>* cancel);
    bool WriteCover(Work& work);
    bool ParseDocuments(Work& work);
    bool WriteChapter(Work& work, size_t index, int order);
    std::wstring CopyImage(Work& work, const std::wstring& src);
    bool WriteDocuments(Work& work);
    bool Zip(Work& work, const std::wstring& target);
};

}  // namespace Korvane
