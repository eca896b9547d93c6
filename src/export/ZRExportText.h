// Writes a downloaded book as one text file in GB18030, which holds every
// character and writes those of code page 936 with its bytes: a title block
// (title, update time, author, introduction), then one block per named
// chapter (name and text, a line a paragraph), from the block template
// HTML 604.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"

namespace Korvane {

class ZRExportText;

class IExportText {
public:
    // Called on the export thread for each chapter in turn, as it is written
    // (its text is converted on a worker thread beforehand).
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

    // The book's chapters and their cached texts, its folder and site name;
    // *cancel non-zero stops.
    void LoadChapters(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel);

    // Writes folder/<title>.txt with the chapters from index start on and
    // returns its path; the name is shortened to fit the file system, and
    // holds the site name when another book's file has the title's name
    // (ChooseExportPath). Chapters are converted several at once and written
    // in order as they come. The file appears only when the export has
    // finished: a cancelled or failed one returns an empty path and leaves
    // the folder as it was. Leftovers of killed exports are removed first.
    std::wstring Export(const std::wstring& folder, int start, const std::atomic<int>* cancel);

    // The title, author and introduction (HTML) written in the title block.
    void SetBook(const std::wstring& title, const std::wstring& author, const std::wstring& intro);
    // Told of each chapter as it is written; may be null.
    void SetListener(IExportText* listener) { Listener = listener; }
    const std::vector<MCChapterRecord>& GetChapters() const { return Chapters; }

private:
    std::vector<MCChapterRecord> Chapters;
    std::wstring Template;
    std::wstring HeaderBlock;
    std::wstring ChapterBlock;
    std::wstring Title;
    std::wstring Author;
    std::wstring Intro;  // HTML
    IExportText* Listener = nullptr;
    std::wstring bookFolder_;
    std::wstring siteName_;
};

// The text of block `name` of a block template: what lies between "begin"
// and "end;" after "{#name#}" (name without case, blanks allowed inside the
// braces); empty when the block is missing.
std::wstring ExtractBlock(const std::wstring& templ, const std::wstring& name);

// The text written for a chapter that has none.
std::wstring NoTextNotice();

}  // namespace Korvane
