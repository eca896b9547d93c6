// The main window's reading-history page: the list (control 138) reloaded
// with the history, the sync state of its rows, the rows' remove and re-sync
// requests and the page's buttons (144 delete the ticked rows, 145
// synchronise them, the select-all option), which follow the ticks of the
// rows shown; for a signed-in user the top row's clear button (140) and
// look-up box (edit 141; 142 or Enter shows only the rows whose title or
// author holds its text, and the clear-look-up button 139 in place of 140,
// which shows every row again; signing out ends the look-up); an empty list
// shows a note in its place. The cached folders of removed books are
// deleted by workers the page keeps until the window goes.
#pragma once

#include <memory>

#include "app/MCMainFeature.h"
#include "app/history/MCHistoryActions.h"

namespace Korvane {

class MCSyncFeature;
class MCHistoryList;
class MCFeatureHost;
struct ZRNotifyMsg;

class MCHistoryFeature : public MCMainFeature {
public:
    explicit MCHistoryFeature(MCSyncFeature& sync);
    ~MCHistoryFeature() override;

    void Attach(MCFeatureHost& host) override;

    MCHistoryActions& Actions() { return *actions_; }
    MCHistoryList* List() const { return list_; }

private:
    void OnReload();
    void OnNotify(ZRNotifyMsg& msg);
    // 144 with a ticked row, 145 with a ticked row and a signed-in user;
    // "全选" ticked when every row shown is.
    void UpdateTickButtons();
    void ClearHistory();
    void ClearHistoryFilter();
    void ApplyHistoryFilter();
    void SetVisible(int id, bool visible);
    // The look-up box's hint shows while it is empty.
    void UpdateFilterHint();
    // A list without rows says so.
    void UpdateEmptyNote();

    MCSyncFeature& sync_;
    std::unique_ptr<MCHistoryActions> actions_;
    MCFeatureHost* host_ = nullptr;
    MCHistoryList* list_ = nullptr;
    // Set while the page itself changes ticks: the selection changes this
    // raises are not the user's.
    bool settingTicks_ = false;
};

}  // namespace Korvane
