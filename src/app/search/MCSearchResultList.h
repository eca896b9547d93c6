// The search hits, grouped by book title: one group per title (the keyword
// marked in it, with the author), one row per site carrying the book, with
// the site's newest chapter and a read button. A click anywhere on a row
// sends notification kNotifyOpenSearchResult with the row as sender.
#pragma once

#include <string>

#include "ui/core/ZRLayouts.h"

namespace Korvane {

inline constexpr int kNotifyOpenSearchResult = 26;

// One hit of a search, as the search manager reports it.
struct MCSearchHit {
    std::wstring siteId;
    std::wstring storyId;
    std::wstring siteName;
    std::wstring storyName;
    std::wstring author;
    std::wstring lastChapter;
};

class MCSearchResultItem : public ZRHorizontalLayout {
public:
    static constexpr int kClassId = UICLASS_SEARCHRESULTITEM;
    MCSearchResultItem(std::wstring siteId, std::wstring storyId, std::wstring siteName,
                       std::wstring lastInfo);
    int GetClass() const override { return kClassId; }
    void* GetInterface(int id) override;
    bool Activate(ZREventMsg& event) override;
    void Init() override;

    std::wstring GetFirstKey() const { return SiteID; }
    std::wstring GetSecondKey() const { return StoryID; }
    // The hit the row stands for: its site's book, with the group's title
    // and author.
    MCSearchHit GetHit() const;

private:
    std::wstring SiteID;
    std::wstring StoryID;
    std::wstring SiteName;
    std::wstring StoryLastInfo;
    bool built_ = false;
};

class MCSearchResultGroup : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_SEARCHRESULTGROUP;
    static constexpr int kHeaderHeight = 37;
    static constexpr int kRowHeight = 26;
    MCSearchResultGroup(std::wstring storyName, std::wstring author, std::wstring keyword);
    int GetClass() const override { return kClassId; }
    void* GetInterface(int id) override;
    void Init() override;

    // Adds the hit's site row unless that site's book is listed already.
    void AddItem(const MCSearchHit& hit);
    std::wstring GetFirstKey() const { return StoryName; }
    const std::wstring& GetAuthor() const { return StoryAuthor; }
    // The title as drawn (tagged text).
    std::wstring GetTitleMarkup() const;
    int SiteCount() const { return GetCount() - 2; }

private:
    std::wstring StoryName;
    std::wstring StoryAuthor;
    std::wstring Keyword;
    bool built_ = false;
};

class MCSearchResultList : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_SEARCHRESULTLIST;
    int GetClass() const override { return kClassId; }
    void* GetInterface(int id) override;

    // The hit joins the group of its title (letter case ignored), or a new
    // group at the end; the keyword is the one searched for.
    void AddResult(const MCSearchHit& hit, const std::wstring& keyword);
    MCSearchResultGroup* GroupAt(int index) const;
};

}  // namespace Korvane
