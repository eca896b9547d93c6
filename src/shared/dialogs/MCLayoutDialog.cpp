#include "shared/dialogs/MCLayoutDialog.h"

#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "ui/builder/ZRDialogBuilder.h"

namespace Korvane {

namespace p = platform;

namespace {

// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU.
constexpr std::uint32_t kDialogStyle = 0x86C80000u;
constexpr std::uint32_t kStyleCaption = 0x00C00000u;

}  // namespace

HWindow MCLayoutDialog::CreateOver(HWindow owner) {
    return Create(owner, LoadStringResource(kStrProductName), kDialogStyle, 0);
}

void MCLayoutDialog::SetControlText(int id, const std::wstring& text) {
    if (ZRControl* control = FindById(id)) control->SetText(text);
}

LResult MCLayoutDialog::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    p::SetWindowStyle(window_, p::GetWindowStyle(window_) & ~kStyleCaption);
    PaintManager().Init(window_);
    ZRLayoutBuilder builder;
    ZRControl* root = builder.Create(BuilderCallback(), resource_, layoutWindow_, UIBUILD_RESOURCE,
                                     L"XML", &PaintManager());
    // The window takes the layout's size before the layout is attached: a
    // native view (a web page) is made at the first layout and would
    // otherwise be made at the window's first size and not repaint when the
    // window shrinks below it before it shows.
    const ZRSize size = PaintManager().GetMinInfo();
    if (size.cx > 0 && size.cy > 0) {
        p::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                        p::SWP_NOMOVE | p::SWP_NOZORDER | p::SWP_NOACTIVATE);
    }
    built_ = root != nullptr && PaintManager().AttachDialog(root);
    PaintManager().AddNotifier(this);
    CenterWindow();
    handled = true;
    return 0;
}

}  // namespace Korvane
