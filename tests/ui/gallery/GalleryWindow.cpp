#include "ui/gallery/GalleryWindow.h"

#include "ui/builder/ZRDialogBuilder.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZRProgress.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"

namespace Korvane::gallery {

LResult GalleryWindow::OnCreate(std::uint32_t, WParam, LParam, bool&) {
    PaintManager().Init(window_);
    ZRLayoutBuilder builder;
    ZRControl* root = builder.Create(nullptr, kLayoutResource, kWindowName, UIBUILD_RESOURCE,
                                     L"XML", &PaintManager());
    built = root != nullptr && PaintManager().AttachDialog(root);
    PaintManager().AddNotifier(this);
    // The layout's size is the window's.
    const ZRSize size = PaintManager().GetInitSize();
    if (size.cx > 0 && size.cy > 0) {
        platform::SetWindowPos(
            window_, nullptr, 0, 0, size.cx, size.cy,
            platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    }
    // Items join their tab control's group only once the control has its
    // attributes, after its children: the window selects the first page.
    if (auto* first = static_cast<ZRTabItem*>(Find(L"tab1"))) first->Selected(true);
    ShowCurrentPage();
    // A progress value has no layout attribute: the window sets it.
    if (auto* progress = static_cast<ZRProgress*>(Find(L"progress"))) progress->SetValue(65);
    return 0;
}

void GalleryWindow::Notify(ZRNotifyMsg& msg) {
    heard.push_back(msg.type);
    if (!msg.sender) return;
    const std::wstring name = msg.sender->GetName();
    if (msg.type == UINOTIFY_CLICK && name == L"close") {
        Close();
    } else if (msg.type == UINOTIFY_SELECTCHANGED && name == L"tabs") {
        ShowCurrentPage();
    } else if (msg.type == UINOTIFY_ITEMSELECT && name == L"combo") {
        // The combo does not copy the chosen item's text; its window does.
        auto* combo = static_cast<ZRCombo*>(msg.sender);
        if (ZRControl* item = combo->GetComboItem(combo->GetCurSel())) {
            combo->SetText(item->GetText());
        }
    }
}

void GalleryWindow::ShowCurrentPage() {
    auto* tabs = static_cast<ZRTabCtrl*>(Find(L"tabs"));
    if (!tabs) return;
    for (int i = 0; i < tabs->GetCount(); ++i) {
        auto* item = static_cast<ZRTabItem*>(tabs->GetItemAt(i));
        if (ZRControl* page = PaintManager().FindControlById(item->GetControlId())) {
            page->SetVisible(item == tabs->GetCurItem());
        }
    }
}

void GalleryWindow::OnFinalMessage(HWindow) {
    destroyed = true;
}

}  // namespace Korvane::gallery
