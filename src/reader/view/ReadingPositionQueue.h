// The reading positions the view stores: a chapter goes on screen first, and
// the position, read mark and history change taken when it opened follow a
// moment later (or before anything reads or stores a position). UI thread.
#pragma once

#include <string>
#include <vector>

namespace Korvane {

class ITomelReaderWeb;

// A position to store, taken when its chapter opened or the reader closed.
struct ReadingPosition {
    std::wstring siteName, siteId, storyId, chapterId, chapterName;
    int vScroll = 0;
    bool markRead = false;
};

class ReadingPositionQueue {
public:
    void Push(ReadingPosition position);
    bool Empty() const;
    // Stores the queued positions in the order they were taken.
    void Flush(ITomelReaderWeb* owner);
    // Stores one position at once: the book's read position and time, the
    // history change told to the owner, and the read mark when asked for.
    static void Store(const ReadingPosition& position, ITomelReaderWeb* owner);

private:
    std::vector<ReadingPosition> queued_;
};

}  // namespace Korvane
