#include "app/history/MCHistoryList.h"

#include <algorithm>

#include "app/shelf/MCShelfOrder.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "ui/controls/TaggedText.h"
#include "ui/controls/ZRButton.h"
#include "ui/controls/ZRLabel.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRLayouts.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRPicture.h"

namespace Korvane {
namespace {

// Resources of the rows (the main program's images).
constexpr int kCheckImage = 163;
constexpr int kBookImage = 303;
constexpr int kSyncFailedImage = 142;
constexpr int kSyncingImage = 175;
constexpr int kSyncOkImage = 174;
constexpr int kRemoveImage = 328;
constexpr int kContinueImage = 325;

constexpr const wchar_t* kRowDispatch = L"mouseenter mousemove mouseleave mousewheel";

std::wstring Image(const wchar_t* format, int resource) {
    std::wstring text = format;
    const auto at = text.find(L"%d");
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(resource));
    return text;
}

// Matching ignores letter case over the longer of the two texts.
bool SameText(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

void Dispatch(ZRControl* control, const wchar_t* more) {
    control->SetAttribute(L"dispatch",
                          std::wstring(kRowDispatch) + (more ? std::wstring(L" ") + more : L""));
}

}  // namespace

// ---------------------------------------------------------------------------
// A row
// ---------------------------------------------------------------------------
MCHistoryListItem::MCHistoryListItem(const MCHistoryItemRecord& record) : record_(record) {}

MCHistoryListItem::~MCHistoryListItem() = default;

int MCHistoryListItem::GetClass() const {
    return kClassId;
}

void* MCHistoryListItem::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRVerticalLayout::GetInterface(id);
}

void MCHistoryListItem::Init() {
    Dispatch(this, nullptr);
    SetAttribute(L"height", L"51");
    SetAttribute(L"hotbkcolor", L"#FFEAF5F9");

    auto* line = new ZRHorizontalLayout;
    Dispatch(line, L"lbuttondblclk activate");
    line->SetAttribute(L"height", L"50");
    Add(line);

    check_ = new ZROption;
    check_->SetNotify(UINOTIFY_CLICK, false);
    check_->SetAttribute(L"flags", L"setcursor");
    check_->SetAttribute(L"userdata", L"HistoryList");
    check_->SetAttribute(L"width", L"13");
    check_->SetAttribute(L"height", L"13");
    check_->SetAttribute(L"padding", L"18,19,13,0");
    check_->SetAttribute(
        L"normalimage",
        Image(L"res='%d' restype='PNG' source='0,0,13,13' dest='0,0,13,13'", kCheckImage));
    check_->SetAttribute(
        L"selectedimage",
        Image(L"res='%d' restype='PNG' source='13,0,26,13' dest='0,0,13,13'", kCheckImage));
    Dispatch(check_, nullptr);
    line->Add(check_);

    time_ = new ZRLabel;
    Dispatch(time_, L"lbuttondblclk activate");
    time_->SetAttribute(L"width", L"86");
    time_->SetAttribute(L"normaltextcolor", L"#FF989898");
    time_->SetAttribute(L"align", L"vcenter wordbreak");
    time_->SetText(FormatHistoryReadTime(record_.ReadTime));
    line->Add(time_);

    auto* column = new ZRVerticalLayout;
    Dispatch(column, L"lbuttondblclk activate");
    line->Add(column);

    auto* title = title_ = new ZRLabel;
    Dispatch(title, L"lbuttondblclk");
    title->SetAttribute(L"normaltextcolor", L"#FF555555");
    title->SetAttribute(L"htmltext", L"true");
    // Title and author come from the sites: shown as they stand.
    title->SetText(L"{b bold12}{c #1f4c76}" + EscapeTaggedText(record_.StoryName) +
                   L"{/c}{/b} - [作者: " + EscapeTaggedText(record_.StoryAuthor) + L"]");
    title->SetAttribute(
        L"normalimage",
        Image(L"res='%d' restype='PNG' source='0,0,17,16' dest='0,0,17,16'", kBookImage));
    title->SetAttribute(L"normaltextpadding", L"24,1,0,0");
    title->SetAttribute(L"padding", L"0,10,0,0");
    title->SetAttribute(L"height", L"21");
    column->Add(title);

    readTo_ = new ZRLabel;
    Dispatch(readTo_, L"lbuttondblclk");
    readTo_->SetText(L"阅读至: " + record_.ReadChapterName);
    readTo_->SetAttribute(L"padding", L"24,0,0,0");
    readTo_->SetAttribute(L"normaltextcolor", L"#FF8B8B8B");
    column->Add(readTo_);

    auto* site = new ZRLabel;
    Dispatch(site, L"lbuttondblclk");
    site->SetText(record_.SiteName);
    site->SetAttribute(L"align", L"vcenter singleline");
    site->SetAttribute(L"normaltextcolor", L"#FF8A8A8A");
    site->SetAttribute(L"padding", L"10,0,0,0");
    site->SetAttribute(L"width", L"121");
    line->Add(site);

    auto* state = new ZRLabel;
    Dispatch(state, L"lbuttondblclk");
    state->SetText(record_.StateText);
    state->SetAttribute(L"align", L"vcenter singleline");
    state->SetAttribute(L"normaltextcolor", L"#FF8A8A8A");
    state->SetAttribute(L"width", L"58");
    line->Add(state);

    syncIcon_ = new ZRPicture;
    Dispatch(syncIcon_, L"lbuttondblclk");
    syncIcon_->SetAttribute(L"width", L"16");
    syncIcon_->SetAttribute(L"height", L"16");
    syncIcon_->SetAttribute(L"padding", L"0,17,0,0");
    line->Add(syncIcon_);

    syncText_ = new ZRButton;
    Dispatch(syncText_, L"lbuttondblclk");
    syncText_->SetAttribute(L"align", L"singleline");
    syncText_->SetAttribute(L"padding", L"3,19,0,0");
    syncText_->SetAttribute(L"width", L"88");
    line->Add(syncText_);

    remove_ = new ZRButton;
    remove_->SetNotify(UINOTIFY_CLICK, false);
    remove_->SetAttribute(L"flags", L"setcursor");
    Dispatch(remove_, L"activate");
    remove_->SetAttribute(L"visible", L"false");
    remove_->SetAttribute(L"width", L"18");
    remove_->SetAttribute(L"height", L"18");
    remove_->SetAttribute(L"padding", L"0,16,12,0");
    remove_->SetAttribute(L"normalimage", Image(L"res='%d' restype='PNG'", kRemoveImage));
    remove_->SetToolTip(L"从阅读记录中删除");
    line->Add(remove_);

    continue_ = new ZRButton;
    continue_->SetNotify(UINOTIFY_CLICK, false);
    // The reader takes the keyboard for the book; the window gives it back
    // to the control that had it before the click (the look-up box), not to
    // this button.
    continue_->SetFlag(UIFLAG_FOCUSABLE, false);
    continue_->SetAttribute(L"flags", L"setcursor");
    Dispatch(continue_, L"activate");
    continue_->SetAttribute(L"height", L"28");
    continue_->SetAttribute(L"width", L"93");
    continue_->SetAttribute(L"padding", L"0,14,36,0");
    continue_->SetAttribute(L"normalimage",
                            Image(L"res='%d' restype='PNG' source='0,0,93,28'", kContinueImage));
    continue_->SetAttribute(L"hotimage",
                            Image(L"res='%d' restype='PNG' source='93,0,186,28'", kContinueImage));
    line->Add(continue_);

    auto* separator = new ZRControl;
    Dispatch(separator, L"lbuttondblclk");
    separator->SetAttribute(L"normalbkcolor", L"#FFFFFFFF");
    separator->SetAttribute(L"height", L"1");
    Add(separator);

    ZRVerticalLayout::Init();
}

void MCHistoryListItem::SetRecord(const MCHistoryItemRecord& record) {
    record_ = record;
    if (time_) time_->SetText(FormatHistoryReadTime(record_.ReadTime));
    if (readTo_) readTo_->SetText(L"阅读至: " + record_.ReadChapterName);
}

bool MCHistoryListItem::IsChecked() const {
    return check_ && check_->IsSelected();
}

void MCHistoryListItem::OnMouseEnter(ZREventMsg& e) {
    if (syncText_) syncText_->SetFixedWidth(58);
    if (remove_) remove_->SetVisible(true);
    if (e.child && e.child == syncText_ && syncState_ == kHistorySyncFailed && GetManager()) {
        GetManager()->SendNotifyEvent(this, UINOTIFY_MOUSEENTER, e.wParam, e.lParam);
    }
    ZRVerticalLayout::OnMouseEnter(e);
}

void MCHistoryListItem::OnMouseLeave(ZREventMsg& e) {
    if (syncText_) syncText_->SetFixedWidth(88);
    if (remove_) remove_->SetVisible(false);
    if (e.child && e.child == syncText_ && syncState_ == kHistorySyncFailed && GetManager()) {
        GetManager()->SendNotifyEvent(this, UINOTIFY_MOUSELEAVE, e.wParam, e.lParam);
    }
    ZRVerticalLayout::OnMouseLeave(e);
}

void MCHistoryListItem::OnLButtonDblClk(ZREventMsg&) {
    if (GetManager()) GetManager()->SendNotifyEvent(this, kNotifyHistoryOpen);
}

bool MCHistoryListItem::Activate(ZREventMsg& e) {
    if (!IsVisible() || !IsEnabled()) return false;
    int type = 0;
    if (e.child == remove_) {
        type = kNotifyHistoryRemove;
    } else if (e.child == continue_) {
        type = kNotifyHistoryOpen;
    } else if (e.child == syncText_) {
        type = kNotifyHistoryResync;
    }
    if (type != 0 && GetManager()) GetManager()->SendNotifyEvent(this, type);
    return true;
}

void MCHistoryListItem::SetSyncState(std::int32_t state) {
    syncState_ = state;
    if (!syncIcon_ || !syncText_) {
        if (state == kHistorySyncOk) syncFailures_ = 0;
        if (state == kHistorySyncFailed) ++syncFailures_;
        Invalidate();
        return;
    }
    auto setText = [&](const wchar_t* text, const wchar_t* color, bool active) {
        syncText_->SetText(text);
        if (color) syncText_->SetAttribute(L"normaltextcolor", color);
        syncText_->SetFlag(UIFLAG_SETCURSOR, active);
        syncText_->SetDispatch(UIEVENT_ACTIVATE, active);
        syncText_->SetAttribute(L"hotfont", active ? L"underline12" : L"");
    };
    switch (state) {
        case kHistorySyncNone:
            syncIcon_->Unload();
            syncIcon_->SetAttribute(L"normalimage", L"");
            setText(L"", nullptr, false);
            break;
        case kHistorySyncOk:
            syncFailures_ = 0;
            syncIcon_->SetAttribute(L"normalimage", L"");
            syncIcon_->LoadFromResource(static_cast<unsigned>(kSyncOkImage), L"PNG");
            setText(L"同步成功", L"#FF6A9801", false);
            break;
        case kHistorySyncRunning:
            syncIcon_->SetAttribute(L"normalimage", L"");
            syncIcon_->LoadFromResource(static_cast<unsigned>(kSyncingImage), L"PNG");
            setText(L"同步中..", L"#FFA2A2A2", false);
            break;
        case kHistorySyncFailed:
            ++syncFailures_;
            syncIcon_->SetAttribute(L"normalimage", L"");
            syncIcon_->LoadFromResource(static_cast<unsigned>(kSyncFailedImage), L"PNG");
            setText(L"同步失败", L"#FFFE0000", true);
            break;
        default:
            break;
    }
    Invalidate();
}

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------
int MCHistoryList::GetClass() const {
    return kClassId;
}

void* MCHistoryList::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRVerticalLayout::GetInterface(id);
}

MCHistoryListItem* MCHistoryList::Row(int index) const {
    ZRControl* c = GetItemAt(index);
    return c ? c->As<MCHistoryListItem>() : nullptr;
}

MCHistoryListItem* MCHistoryList::Find(const std::wstring& siteId,
                                       const std::wstring& storyId) const {
    for (int i = 0; i < GetCount(); ++i) {
        MCHistoryListItem* row = Row(i);
        if (row && SameText(row->GetRecord().SiteID, siteId) &&
            SameText(row->GetRecord().StoryID, storyId)) {
            return row;
        }
    }
    return nullptr;
}

void MCHistoryList::Detach(MCHistoryListItem* row) {
    SetAutoDestroy(false);
    Remove(row);
    SetAutoDestroy(true);
    if (GetManager()) {
        GetManager()->AddDelayedCleanup(row);
    } else {
        delete row;
    }
}

void MCHistoryList::SetBooks(const std::vector<MCHistoryBookRecord>& books) {
    for (int i = GetCount() - 1; i >= 0; --i) {
        MCHistoryListItem* row = Row(i);
        if (!row) continue;
        const MCHistoryItemRecord r = row->GetRecord();
        const bool kept = std::any_of(books.begin(), books.end(), [&](const auto& b) {
            return SameText(b.SiteID, r.SiteID) && SameText(b.StoryID, r.StoryID);
        });
        if (!kept) Detach(row);
    }
    for (const MCHistoryBookRecord& book : books) {
        const MCHistoryItemRecord record = MakeHistoryItemRecord(book);
        if (MCHistoryListItem* row = Find(book.SiteID, book.StoryID)) {
            row->SetRecord(record);
            continue;
        }
        auto* row = new MCHistoryListItem(record);
        row->SetManager(GetManager());
        Add(row);
        row->SetManager(GetManager());
        row->Init();
    }
    Sort();
    ApplyVisibility();
    Stripe();
    NeedUpdate();
    Invalidate();
}

void MCHistoryList::RefreshBook(const std::wstring& siteId, const std::wstring& storyId) {
    if (MCHistoryListItem* row = Find(siteId, storyId)) {
        MCHistoryItemRecord r = row->GetRecord();
        r.ReadTime = MCBookDataBase::Instance().GetReadTime(r.SiteID, r.StoryID);
        row->SetRecord(r);
    }
    Sort();
    Stripe();
    NeedUpdate();
    Invalidate();
}

void MCHistoryList::RemoveBook(const std::wstring& siteId, const std::wstring& storyId) {
    for (int i = GetCount() - 1; i >= 0; --i) {
        MCHistoryListItem* row = Row(i);
        if (row && SameText(row->GetRecord().SiteID, siteId) &&
            SameText(row->GetRecord().StoryID, storyId)) {
            Detach(row);
            break;
        }
    }
    Stripe();
    NeedUpdate();
    Invalidate();
}

void MCHistoryList::ApplyFilter(const std::wstring& filter) {
    filter_ = TrimShelfText(filter);
    ApplyVisibility();
    Stripe();
    NeedUpdate();
    Invalidate();
}

bool MCHistoryList::Passes(const MCHistoryListItem* row) const {
    const MCHistoryItemRecord record = row->GetRecord();
    return TitleOrAuthorPasses(record.StoryName, record.StoryAuthor, filter_);
}

void MCHistoryList::ApplyVisibility() {
    for (int i = 0; i < GetCount(); ++i) {
        if (MCHistoryListItem* row = Row(i)) row->SetVisible(Passes(row));
    }
}

bool MCHistoryList::IsShownAndChecked(const MCHistoryListItem* row) const {
    // A row the filter hides keeps its tick for when it shows again, but
    // what is done to the ticked rows never reaches a row out of sight.
    return row && row->IsChecked() && Passes(row);
}

void MCHistoryList::CheckAll(bool checked) {
    for (int i = 0; i < GetCount(); ++i) {
        if (MCHistoryListItem* row = Row(i); row && row->CheckBox() && Passes(row)) {
            row->CheckBox()->Selected(checked);
        }
    }
}

int MCHistoryList::CountChecked() const {
    int n = 0;
    for (int i = 0; i < GetCount(); ++i) {
        if (IsShownAndChecked(Row(i))) ++n;
    }
    return n;
}

bool MCHistoryList::AllShownChecked() const {
    bool shown = false;
    for (int i = 0; i < GetCount(); ++i) {
        MCHistoryListItem* row = Row(i);
        if (!row || !Passes(row)) continue;
        if (!row->IsChecked()) return false;
        shown = true;
    }
    return shown;
}

void MCHistoryList::GetCheckedRecords(std::vector<MCHistoryItemRecord>& records) const {
    records.clear();
    for (int i = 0; i < GetCount(); ++i) {
        if (MCHistoryListItem* row = Row(i); IsShownAndChecked(row)) {
            records.push_back(row->GetRecord());
        }
    }
}

void MCHistoryList::GetCheckedItems(std::vector<MCHistoryListItem*>& items) const {
    items.clear();
    for (int i = 0; i < GetCount(); ++i) {
        if (MCHistoryListItem* row = Row(i); IsShownAndChecked(row)) items.push_back(row);
    }
}

void MCHistoryList::GetAllRecords(std::vector<MCHistoryItemRecord>& records) const {
    records.clear();
    for (int i = 0; i < GetCount(); ++i) {
        if (MCHistoryListItem* row = Row(i)) records.push_back(row->GetRecord());
    }
}

void MCHistoryList::SetSyncState(const std::wstring& siteId, const std::wstring& storyId,
                                 std::int32_t state) {
    if (MCHistoryListItem* row = Find(siteId, storyId)) row->SetSyncState(state);
}

void MCHistoryList::SetSyncStateById(const std::wstring& recordId, std::int32_t state) {
    for (int i = 0; i < GetCount(); ++i) {
        MCHistoryListItem* row = Row(i);
        if (row && SameText(row->GetRecord().ID, recordId)) {
            row->SetSyncState(state);
            return;
        }
    }
}

void MCHistoryList::Sort() {
    std::vector<MCHistoryListItem*> rows;
    for (int i = 0; i < GetCount(); ++i) {
        if (MCHistoryListItem* row = Row(i)) rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](MCHistoryListItem* a, MCHistoryListItem* b) {
        return a->GetRecord().ReadTime > b->GetRecord().ReadTime;
    });
    for (std::size_t i = 0; i < rows.size(); ++i) SetItemIndex(rows[i], static_cast<int>(i));
}

void MCHistoryList::Stripe() {
    int shown = 0;
    for (int i = 0; i < GetCount(); ++i) {
        MCHistoryListItem* row = Row(i);
        if (!row || !Passes(row)) continue;
        const std::uint32_t color = shown++ % 2 == 0 ? 0xFFFFFFFFu : 0xFFF6F6F6u;
        if (row->GetBkColor() != color) {
            row->SetBkColor(color);
            row->Invalidate();
        }
    }
}

}  // namespace Korvane
