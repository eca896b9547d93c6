#include "app/maintenance/MCProgressWnd.h"

#include <algorithm>

#include "base/Strings.h"
#include "ui/controls/ZRProgress.h"

namespace Korvane {

void MCProgressWnd::PostProgress(int percent) const {
    ui_.Post([percent](MCProgressWnd& window) {
        if (!window.finished_) window.ShowProgress(percent);
    });
}

void MCProgressWnd::ShowProgress(int percent) {
    percent = std::clamp(percent, 0, 100);
    shownPercent_ = percent;
    std::wstring text = doneText_;
    if (percent < 100) FormatString(text, runningFormat_.c_str(), percent);
    SetControlText(kIdProgressText, text);
    if (percent == 100) SetControlText(kIdProgressButton, L"完成");
    if (auto* bar = FindAs<ZRProgress>(kIdProgressBar)) bar->SetValue(percent);
}

void MCProgressWnd::ShowFailure(const std::wstring& text) {
    if (ZRControl* label = FindById(kIdProgressText)) {
        label->SetAttribute(L"normaltextcolor", L"#FFB42318");
        label->SetText(text);
    }
    // A bar left where the work stopped would read as progress.
    if (ZRControl* bar = FindById(kIdProgressBar)) bar->SetVisible(false);
    SetControlText(kIdProgressButton, L"关闭");
    finished_ = true;
}

}  // namespace Korvane
