// What both exporters share: the book's chapters with their cached texts,
// the notice for a chapter without text, and file names from titles.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"

namespace Korvane {

enum class ImageChapters {
    Empty,  // an image chapter gets no text (the text file cannot show it)
    Keep,   // an image chapter keeps its HTML
};

// Chapters = the book's chapters in table order. Then, from the last to the
// first while *cancel is 0: ContentFound tells whether the chapter's cache
// page exists, and ChapterContent is its text without HTML comments (empty
// when the page is missing, and for image chapters with Empty).
void LoadChapterTexts(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel, ImageChapters images,
                      std::vector<MCChapterRecord>& chapters);

// True when the caller asked to stop.
inline bool IsCancelled(const std::atomic<int>* cancel) {
    return cancel && cancel->load() != 0;
}

// The export folder with one trailing '/'; empty for an empty folder.
std::wstring ExportFolderWithSlash(const std::wstring& folder);

}  // namespace Korvane
