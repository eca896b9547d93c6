// The shape the clean-up and the data-move windows share: label 101 says
// what happens with a percentage, progress bar 102 follows it, button 103
// cancels ("取消") and reads "完成" at the end; 100 closes. Their workers
// never touch the controls: they post the percentage, and the end with what
// the work produced, to the window (ZRUiLink), which shows them on the UI
// thread.
#pragma once

#include <cstdint>
#include <string>

#include "shared/dialogs/MCLayoutDialog.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

// The layout resource of the maintenance windows ("XML" type).
inline constexpr unsigned kMaintenanceLayoutResource = 142;

// Controls the progress windows share.
enum ProgressControlId : int {
    kIdProgressText = 101,
    kIdProgressBar = 102,
    kIdProgressButton = 103,
};

class MCProgressWnd : public MCLayoutDialog {
public:
    // Label 101: `doneText` at 100, else the running text with the percent;
    // at 100 button 103 reads "完成"; the bar takes the percent.
    void ShowProgress(int percent);
    // The window ends with a message in place of the progress (a refusal or
    // a failure): label 101 shows it in the warning colour, 103 reads "关闭".
    void ShowFailure(const std::wstring& text);
    int GetShownPercent() const { return shownPercent_; }
    // Set once the work has ended (done, refused or failed).
    bool IsFinished() const { return finished_; }

protected:
    MCProgressWnd(const char* layoutWindow, std::wstring runningFormat, std::wstring doneText)
        : MCLayoutDialog(kMaintenanceLayoutResource, layoutWindow),
          runningFormat_(std::move(runningFormat)),
          doneText_(std::move(doneText)) {}
    // Any thread: the percentage to the UI thread (ignored once finished).
    void PostProgress(int percent) const;
    // UI thread: the work has ended and its end is shown.
    void SetFinished() { finished_ = true; }

private:
    std::wstring runningFormat_;
    std::wstring doneText_;
    int shownPercent_ = -1;
    bool finished_ = false;
    // Last member: gone first, so no queued call reaches a dying window.
    ZRUiLink<MCProgressWnd> ui_{this};
};

}  // namespace Korvane
