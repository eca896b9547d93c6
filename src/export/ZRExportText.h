// Writes a downloaded book as one text file in the ANSI code page: a title
// block (title, update time, author, introduction), then one block per named
// chapter (name and text), from the block template HTML 604.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"

namespace Korvane {

class ZRExportText;

class IExportText {
public:
    // Called on the export thread before each chapter is written.
    virtual void OnExportProgress(ZRExportText* exporter, int done, int total,
                                  const std::wstring& chapterName) = 0;

protected:
    ~IExportText() = default;
};

class ZRExportText {
public:
    // Loads the template and its two blocks (empty when it is missing).
    ZRExportText();
    virtual ~ZRExportText() = default;

    // The book's chapters and their cached texts; *cancel non-zero stops.
    void LoadChapters(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel);

    // Writes folder/<title>.txt with the chapters from index start on and
    // returns its path. The file is replaced only by a finished export: a
    // cancelled or failed one returns an empty path and leaves the folder
    // as it was.
    std::wstring Export(const std::wstring& folder, int start, const std::atomic<int>* cancel);

    std::vector<MCChapterRecord> Chapters;
    std::wstring Template;
    std::wstring HeaderBlock;
    std::wstring ChapterBlock;
    std::wstring Title;
    std::wstring Author;
    std::wstring Intro;  // HTML
    IExportText* Listener = nullptr;
};

// The text of block `name` of a block template: what lies between "begin"
// and "end;" after "{#name#}" (name without case, blanks allowed inside the
// braces); empty when the block is missing.
std::wstring ExtractBlock(const std::wstring& templ, const std::wstring& name);

// The text written for a chapter that has none.
std::wstring NoTextNotice();

}  // namespace Korvane
