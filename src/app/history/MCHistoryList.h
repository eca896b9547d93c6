// The reading-history list of the main window (layout tag "HistoryList"):
// one row per book read, newest first, with a tick box, the time of last
// reading, title and author, the chapter reached, the site, the book's
// state, the state of its synchronisation with the service, a remove button
// shown under the mouse and a continue-reading button.
//
// Rows report to the window through notifications with the row as sender:
// 28 open (double click, continue), 29 remove, 36 re-sync a failed row, 3 and
// 5 the mouse entering and leaving a failed sync state. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/history/MCHistoryItemRecord.h"
#include "ui/core/ZRLayouts.h"

namespace Korvane {

class ZRButton;
class ZRLabel;
class ZROption;
class ZRPicture;

// Notifications of the rows.
inline constexpr int kNotifyHistoryOpen = 28;
inline constexpr int kNotifyHistoryRemove = 29;
inline constexpr int kNotifyHistoryResync = 36;

// Sync states of a row.
enum MCHistorySyncState : std::int32_t {
    kHistorySyncNone = 0,
    kHistorySyncOk = 1,
    kHistorySyncRunning = 2,
    kHistorySyncFailed = 3,
};

class MCHistoryListItem : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_HISTORYLISTITEM;

    explicit MCHistoryListItem(const MCHistoryItemRecord& record);
    ~MCHistoryListItem() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void OnMouseEnter(ZREventMsg& event) override;
    void OnMouseLeave(ZREventMsg& event) override;
    void OnLButtonDblClk(ZREventMsg& event) override;
    bool Activate(ZREventMsg& event) override;
    void Init() override;

    MCHistoryItemRecord GetRecord() const { return record_; }
    // Replaces the record and refreshes the time and chapter cells.
    void SetRecord(const MCHistoryItemRecord& record);
    void SetSyncState(std::int32_t state);
    std::int32_t GetSyncState() const { return syncState_; }
    std::int32_t GetSyncFailureCount() const { return syncFailures_; }
    bool IsChecked() const;
    ZROption* CheckBox() const { return check_; }
    ZRButton* SyncText() const { return syncText_; }
    ZRButton* RemoveButton() const { return remove_; }
    ZRButton* ContinueButton() const { return continue_; }
    ZRLabel* TimeLabel() const { return time_; }
    // The tagged "title - [作者: author]" line.
    ZRLabel* TitleLabel() const { return title_; }

private:
    std::int32_t syncFailures_ = 0;
    std::int32_t syncState_ = kHistorySyncNone;
    MCHistoryItemRecord record_;
    ZRLabel* time_ = nullptr;
    ZRLabel* title_ = nullptr;
    ZRLabel* readTo_ = nullptr;
    ZROption* check_ = nullptr;
    ZRPicture* syncIcon_ = nullptr;
    ZRButton* syncText_ = nullptr;
    ZRButton* remove_ = nullptr;
    ZRButton* continue_ = nullptr;
};

class MCHistoryList : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_HISTORYLIST;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override {}

    // Merges the rows with the history: rows of books no longer in it go
    // (deleted once the window handles its delayed clean-up), known rows
    // take the new record but keep their sync display, new books get rows.
    void SetBooks(const std::vector<MCHistoryBookRecord>& books);
    // Reloads the read time of that book's row from the database; then
    // sorts again.
    void RefreshBook(const std::wstring& siteId, const std::wstring& storyId);
    void RemoveBook(const std::wstring& siteId, const std::wstring& storyId);
    // Shows only the rows whose title or author holds the filter, trimmed
    // and compared as the shelf's filter is (MCShelfOrder.h); an empty one
    // shows every row. The rows that later merges bring follow it too. A
    // row the filter hides keeps its tick but counts as unticked until it
    // shows again.
    void ApplyFilter(const std::wstring& filter);
    const std::wstring& GetFilter() const { return filter_; }
    // Ticks or unticks the rows shown.
    void CheckAll(bool checked);
    // The ticked rows, of those shown only.
    int CountChecked() const;
    void GetCheckedRecords(std::vector<MCHistoryItemRecord>& records) const;
    void GetCheckedItems(std::vector<MCHistoryListItem*>& items) const;
    // Whether rows are shown and every one of them is ticked: the state of
    // the page's "全选".
    bool AllShownChecked() const;
    void GetAllRecords(std::vector<MCHistoryItemRecord>& records) const;
    void SetSyncState(const std::wstring& siteId, const std::wstring& storyId, std::int32_t state);
    void SetSyncStateById(const std::wstring& recordId, std::int32_t state);

    MCHistoryListItem* Row(int index) const;
    MCHistoryListItem* Find(const std::wstring& siteId, const std::wstring& storyId) const;

private:
    void Detach(MCHistoryListItem* row);
    void Sort();
    // Whether the filter shows the row (the row's own visibility also
    // follows the page's).
    bool Passes(const MCHistoryListItem* row) const;
    // Each row shown or hidden by the filter.
    void ApplyVisibility();
    // A row shown by the filter and ticked.
    bool IsShownAndChecked(const MCHistoryListItem* row) const;
    // Alternating backgrounds over the rows shown.
    void Stripe();

    std::wstring filter_;
};

}  // namespace Korvane
