// The recent-reading strip (layout tag "BookSlug"): the books read most
// recently, newest first, one clickable row each, at most 30. A click on a
// row sends notification 27 with the row as sender; the window opens its
// book.
#pragma once

#include <string>
#include <vector>

#include "app/shelf/MCShelfIds.h"
#include "database/MCBookRecords.h"
#include "ui/controls/ZRButton.h"
#include "ui/core/ZRLayouts.h"

namespace Korvane {

class MCBookSlugItem : public ZRButton {
public:
    static constexpr int kClassId = UICLASS_BOOKSLUGITEM;

    MCBookSlugItem(std::wstring siteId, std::wstring storyName, std::wstring storyId,
                   std::wstring readTime);

    int GetClass() const override;
    void* GetInterface(int id) override;
    bool Activate(ZREventMsg& event) override;
    void Init() override;

    const std::wstring& GetSiteID() const { return SiteID; }
    const std::wstring& GetStoryName() const { return StoryName; }
    const std::wstring& GetStoryID() const { return StoryID; }
    const std::wstring& GetReadTime() const { return ReadTime; }
    void SetReadTime(const std::wstring& readTime) { ReadTime = readTime; }

private:
    std::wstring SiteID;
    std::wstring StoryName;
    std::wstring StoryID;
    std::wstring ReadTime;  // seconds since 1970, as decimal text
};

class MCBookSlug : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_BOOKSLUG;
    static constexpr std::size_t kMaxRows = 30;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override {}

    // Rows for the books read most recently (the vector is sorted in place,
    // greatest ReadTime text first, stably), at most kMaxRows.
    void SetBooks(std::vector<MCHistoryBookRecord>& books);
    // Reloads the read time of the first row of that book (keys compared
    // ignoring case), then sorts the rows again.
    void RefreshBook(const std::wstring& siteId, const std::wstring& storyId);
    // Takes the lowest row of that book out; it is destroyed when the window
    // handles its delayed-cleanup message, so a row may be removed from
    // inside its own click.
    void RemoveBook(const std::wstring& siteId, const std::wstring& storyId);

    MCBookSlugItem* GetRow(int index) const;
};

}  // namespace Korvane
