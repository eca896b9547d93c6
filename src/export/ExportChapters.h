// What both exporters share: the book's chapters with their cached texts,
// the book's site name and the export folder.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"

namespace Korvane {

// Chapters = the book's chapters in table order. Then, from the last to the
// first while *cancel is 0: ContentFound tells whether the chapter's cache
// page exists, and ChapterContent is its text without HTML comments (empty
// when the page is missing).
void LoadChapterTexts(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel, std::vector<MCChapterRecord>& chapters);

// True when the caller asked to stop.
inline bool IsCancelled(const std::atomic<int>* cancel) {
    return cancel && cancel->load() != 0;
}

// The name of the book's site, for telling apart books of one title: the
// book row's, else the site rules'.
std::wstring BookSiteName(const std::wstring& siteId, const std::wstring& storyId);

// The export folder with one trailing '/'; empty for an empty folder.
std::wstring ExportFolderWithSlash(const std::wstring& folder);

}  // namespace Korvane
