#include "reader/view/ReadingViewState.h"

#include <algorithm>
#include <cstddef>

namespace Korvane {

void ReadingViewState::SetBookIds(const std::wstring& siteId, const std::wstring& storyId) {
    siteId_ = siteId;
    storyId_ = storyId;
}

void ReadingViewState::SetStoryTexts(const std::wstring& name, const std::wstring& author) {
    storyName_ = name;
    storyAuthor_ = author;
}

const MCChapterRecord* ReadingViewState::ChapterBeside(int offset) const {
    for (size_t i = 0; i < chapters_.size(); ++i) {
        if (chapters_[i].ChapterID != chapterId_) continue;
        const auto beside = static_cast<std::ptrdiff_t>(i) + offset;
        if (beside < 0 || beside >= static_cast<std::ptrdiff_t>(chapters_.size())) return nullptr;
        return &chapters_[static_cast<size_t>(beside)];
    }
    return nullptr;
}

void ReadingViewState::AddOpenedChapterId(const std::wstring& chapterId) {
    openedChapterIds_.push_back(chapterId);
}

std::wstring ReadingViewState::StoredChapter() const {
    if (ReadChapterID.empty() || chapters_.empty()) return ReadChapterID;
    for (const MCChapterRecord& chapter : chapters_) {
        if (chapter.ChapterID == ReadChapterID) return ReadChapterID;
    }
    return {};
}

ReadingPosition ReadingViewState::CurrentPosition(bool markRead) const {
    return {bookSiteName_, siteId_, storyId_, chapterId_, ChapterName, VScroll, markRead};
}

void ReadingViewState::SetScroll(int h, int v) {
    HScroll = std::max(0, h);
    VScroll = std::max(0, v);
}

void ReadingViewState::SetVScroll(int pixels) {
    VScroll = std::max(0, pixels);
}

}  // namespace Korvane
