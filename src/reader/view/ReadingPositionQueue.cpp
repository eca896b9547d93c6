#include "reader/view/ReadingPositionQueue.h"

#include <chrono>
#include <cstdint>

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "reader/view/ITomelReaderWeb.h"

namespace Korvane {

void ReadingPositionQueue::Push(ReadingPosition position) {
    queued_.push_back(std::move(position));
}

bool ReadingPositionQueue::Empty() const {
    return queued_.empty();
}

void ReadingPositionQueue::Flush(ITomelReaderWeb* owner) {
    // Taken out first: a store may lead back here.
    std::vector<ReadingPosition> queued;
    queued.swap(queued_);
    for (const ReadingPosition& position : queued) Store(position, owner);
}

void ReadingPositionQueue::Store(const ReadingPosition& p, ITomelReaderWeb* owner) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    MCBookRecord before;
    db.GetBook(p.siteId, p.storyId, before);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    db.SaveReadPosition(p.siteName, p.storyId, NewGuidString(), p.siteId,
                        static_cast<int>(static_cast<std::uint32_t>(now)), p.chapterId,
                        p.chapterName, p.vScroll);
    db.TouchReadTime(p.siteId, p.storyId);
    if (owner) {
        owner->SyncHistory(before.InHistory ? L"ModifyHistory" : L"AddHistory", before.ID, p.siteId,
                           p.storyId);
    }
    if (p.markRead) db.MarkChapterRead(p.siteId, p.storyId, p.chapterId);
}

}  // namespace Korvane
