// The column of chapters beside the reading view: one item per chapter with a
// read or unread mark (bold while unread); the current chapter is highlighted
// and a click on an item tells the window's listeners which one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "ui/core/ZRLayouts.h"

namespace Korvane {

// Sent with the clicked item as sender.
inline constexpr int UINOTIFY_CHAPTERCLICK = 35;

// Colours of the items; the night scheme has its own.
struct MCChapterListColours {
    std::uint32_t readText = 0xFF8A8A8Au;
    std::uint32_t unreadText = 0xFF555555u;
    std::uint32_t highlight = 0xFFEBF5FFu;  // the current item and the one under the mouse
    std::uint32_t separator = 0xFFD9E1EDu;
};
const MCChapterListColours& NightChapterListColours();

class MCChapterListItem : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_CHAPTERLISTITEM;
    explicit MCChapterListItem(MCChapterRecord chapter, MCChapterListColours colours = {});

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override;
    bool Activate(ZREventMsg& event) override;

    // Shows the item as read: plain grey text and the read mark.
    void MarkRead();
    void SetSelected(bool selected);
    void SetColours(const MCChapterListColours& colours);

    const MCChapterRecord& Chapter() const { return chapter_; }
    ZRControl* Label() const { return label_; }

private:
    void ApplyReadState();

    ZRControl* label_ = nullptr;
    ZRControl* separator_ = nullptr;
    MCChapterListColours colours_;
    bool selected_ = false;
    MCChapterRecord chapter_;
};

class MCChapterList : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_CHAPTERLIST;
    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override {}

    // Replaces every item with one per chapter, in order; nothing selected.
    void Fill(const std::vector<MCChapterRecord>& chapters);
    // Highlights the first item holding the chapter id and marks it read; the
    // item selected before is marked read and loses its highlight. An id that
    // no item holds leaves the list as it is.
    void Select(const std::wstring& chapterId);

    MCChapterListItem* Selected() const { return selected_; }
    // Recolours the items there and those filled later.
    void SetColours(const MCChapterListColours& colours);
    int IndexOf(const MCChapterListItem* item) const;

private:
    MCChapterListItem* selected_ = nullptr;
    MCChapterListColours colours_;
};

}  // namespace Korvane
