#include "reader/chapters/MCChapterList.h"

#include <cstdio>
#include <utility>

#include "ui/controls/ZRLabel.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

constexpr wchar_t kReadImage[] = L"res='218' restype='PNG' source='0,0,14,13' dest='8,4,22,17'";
constexpr wchar_t kUnreadImage[] = L"res='218' restype='PNG' source='14,0,28,13' dest='8,4,22,17'";

// Mouse and click events of the item's parts go to the item itself.
void PassPointerEventsUp(ZRControl& control) {
    for (int bit : {UIEVENT_MOUSEENTER, UIEVENT_MOUSEMOVE, UIEVENT_MOUSELEAVE, UIEVENT_SCROLLWHEEL,
                    UIEVENT_ACTIVATE}) {
        control.SetDispatch(bit, true);
    }
}

std::wstring ColourText(std::uint32_t argb) {
    wchar_t text[12];
    std::swprintf(text, 12, L"#%08X", argb);
    return text;
}

}  // namespace

const MCChapterListColours& NightChapterListColours() {
    static const MCChapterListColours night{0xFF7F8690u, 0xFFD5DAE1u, 0xFF2C333Bu, 0xFF30353Cu};
    return night;
}

MCChapterListItem::MCChapterListItem(MCChapterRecord chapter, MCChapterListColours colours)
    : colours_(colours), chapter_(std::move(chapter)) {}

int MCChapterListItem::GetClass() const {
    return UICLASS_CHAPTERLISTITEM;
}

void* MCChapterListItem::GetInterface(int id) {
    if (id == UICLASS_CHAPTERLISTITEM || id == UICLASS_CONTAINER || id == UICLASS_CONTROL) {
        return this;
    }
    return nullptr;
}

void MCChapterListItem::Init() {
    if (label_) return;
    SetFixedWidth(167);
    SetFixedHeight(21);
    SetAttribute(L"hotbkcolor", ColourText(colours_.highlight));
    SetDispatch(UIEVENT_SCROLLWHEEL, true);

    auto* label = new ZRLabel;
    label->SetManager(GetManager());
    label->SetFixedHeight(20);
    label->SetText(chapter_.ChapterName);
    label->SetToolTip(chapter_.ChapterName);
    label->SetAttribute(L"tooltipdelaytime", L"200");
    // The text sits in the middle of the line, whatever the font's height.
    label->SetAttribute(L"normaltextpadding", L"27,0,0,0");
    label->SetAttribute(L"align", L"vcen singleline");
    label->SetAttribute(L"endellipsis", L"true");
    PassPointerEventsUp(*label);
    label_ = label;
    Add(label);

    auto* separator = new ZRControl;
    separator->SetManager(GetManager());
    separator->SetFixedHeight(1);
    separator->SetBkColor(colours_.separator);
    PassPointerEventsUp(*separator);
    separator_ = separator;
    Add(separator);

    ApplyReadState();
}

void MCChapterListItem::ApplyReadState() {
    if (!label_) return;
    const bool read = chapter_.HaveRead;
    label_->SetTextColor(read ? colours_.readText : colours_.unreadText);
    // An empty font key is the layout's default font.
    label_->SetAttribute(L"normalfont", read ? L"" : L"bold12");
    label_->SetAttribute(L"normalimage", read ? kReadImage : kUnreadImage);
    label_->Invalidate();
}

void MCChapterListItem::MarkRead() {
    chapter_.HaveRead = true;
    ApplyReadState();
}

void MCChapterListItem::SetSelected(bool selected) {
    selected_ = selected;
    if (!label_) return;
    label_->SetBkColor(selected ? colours_.highlight : 0);
    label_->Invalidate();
}

void MCChapterListItem::SetColours(const MCChapterListColours& colours) {
    colours_ = colours;
    if (!label_) return;
    SetAttribute(L"hotbkcolor", ColourText(colours_.highlight));
    separator_->SetBkColor(colours_.separator);
    SetSelected(selected_);
    ApplyReadState();
}

bool MCChapterListItem::Activate(ZREventMsg&) {
    if (!IsVisible() || !IsEnabled()) return false;
    if (ZRPaintManager* manager = GetManager()) {
        manager->SendNotifyEvent(this, UINOTIFY_CHAPTERCLICK, 0, 0);
    }
    return true;
}

int MCChapterList::GetClass() const {
    return UICLASS_CHAPTERLIST;
}

void* MCChapterList::GetInterface(int id) {
    if (id == UICLASS_CHAPTERLIST || id == UICLASS_CONTAINER || id == UICLASS_CONTROL) {
        return this;
    }
    return nullptr;
}

void MCChapterList::Fill(const std::vector<MCChapterRecord>& chapters) {
    selected_ = nullptr;
    RemoveAll();
    for (const MCChapterRecord& chapter : chapters) {
        auto* item = new MCChapterListItem(chapter, colours_);
        item->SetManager(GetManager());
        item->Init();
        Add(item);
    }
}

void MCChapterList::Select(const std::wstring& chapterId) {
    MCChapterListItem* found = nullptr;
    for (int i = 0; i < GetCount() && !found; ++i) {
        auto* item = GetItemAs<MCChapterListItem>(i);
        if (item && item->Chapter().ChapterID == chapterId) found = item;
    }
    if (!found) return;
    if (selected_ && selected_ != found) {
        selected_->MarkRead();
        selected_->SetSelected(false);
    }
    selected_ = found;
    found->MarkRead();
    found->SetSelected(true);
}

void MCChapterList::SetColours(const MCChapterListColours& colours) {
    colours_ = colours;
    for (int i = 0; i < GetCount(); ++i) {
        if (auto* item = GetItemAs<MCChapterListItem>(i)) item->SetColours(colours);
    }
}

int MCChapterList::IndexOf(const MCChapterListItem* item) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemAt(i) == item) return i;
    }
    return -1;
}

}  // namespace Korvane
