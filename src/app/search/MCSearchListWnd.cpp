#include "app/search/MCSearchListWnd.h"

#include <algorithm>
#include <cwctype>

#include "app/search/MCSearchHighlight.h"
#include "platform/gui/Render.h"
#include "platform/gui/Window.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRLayouts.h"

namespace Korvane {

namespace p = platform;

namespace {

// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; shown by the owner.
constexpr std::uint32_t kStyle = 0x86000000u;
constexpr std::uint32_t kExTool = 0x80u;  // WS_EX_TOOLWINDOW
constexpr std::uint32_t kVkUp = 0x26;
constexpr std::uint32_t kVkDown = 0x28;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

std::wstring SuggestionMarkup(const std::wstring& bookName, const std::wstring& category,
                              const std::wstring& typed) {
    std::wstring pre, hit, post;
    const auto at = Lower(bookName).find(Lower(typed));
    if (at == std::wstring::npos) {
        hit = bookName;
    } else {
        pre = bookName.substr(0, at);
        hit = bookName.substr(at, typed.size());
        post = bookName.substr(std::min(bookName.size(), at + typed.size()));
    }
    std::wstring markup = EscapeTaggedText(pre) + L"{c #fe0000}" + EscapeTaggedText(hit) + L"{/c}" +
                          EscapeTaggedText(post);
    if (!category.empty()) markup += L" {c #8c8c8c}(" + EscapeTaggedText(category) + L"){/c}";
    return markup;
}

std::wstring MCSearchListWnd::PlainForm(const MCKeywordSuggestion& suggestion) {
    if (suggestion.Category.empty()) return suggestion.BookName;
    return suggestion.BookName + L" (" + suggestion.Category + L")";
}

HWindow MCSearchListWnd::CreateFor(HWindow owner) {
    return Create(owner, L"", kStyle, kExTool, 0, 0, 1, 1);
}

void MCSearchListWnd::OnFinalMessage(HWindow) {
    delete this;
}

LResult MCSearchListWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case p::WM_MOUSEACTIVATE:
            return p::MA_NOACTIVATE;  // the search box keeps the focus
        case p::WM_SHOWWINDOW:
            return 0;
        case p::WM_KEYDOWN:
            if (wParam == kVkUp) SelectPrevious();
            if (wParam == kVkDown) SelectNext();
            break;
        default:
            break;
    }
    return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
}

LResult MCSearchListWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    PaintManager().Init(window_);
    PaintManager().SetAllowFocus(false);
    root_ = new ZRVerticalLayout();
    root_->SetManager(&PaintManager());
    root_->ApplyAttributeList(
        L"inset=\"1,1,1,1\" childpadding=\"1\" normalbkcolor=\"#FFFFFFFF\" "
        L"bordercolor=\"#FF3D87B4\" bordersize=\"1\"");
    PaintManager().AttachDialog(root_);
    PaintManager().AddNotifier(this);
    handled = true;
    return 0;
}

LResult MCSearchListWnd::OnSysCommand(std::uint32_t, WParam wParam, LParam, bool& handled) {
    // The drop-down cannot be closed with Alt+F4.
    if ((wParam & 0xFFF0) == p::SC_CLOSE) return 0;
    handled = false;
    return 0;
}

LResult MCSearchListWnd::OnNcActivate(std::uint32_t, WParam wParam, LParam, bool& handled) {
    if (p::IsIconic(window_)) {
        handled = false;
        return 0;
    }
    return wParam == 0 ? 1 : 0;
}

void MCSearchListWnd::ShowSuggestions(const std::vector<MCKeywordSuggestion>& suggestions, int x,
                                      int y, bool show) {
    suggestions_ = suggestions;
    if (!root_) return;
    root_->RemoveAll();
    if (suggestions_.empty()) {
        Hide();
        return;
    }
    int width = kMinWidth;
    p::DeviceContext dc;
    for (const MCKeywordSuggestion& suggestion : suggestions_) {
        auto* row = new ZROption();
        row->ApplyAttributeList(
            L"notify=\"mouseenter,mouseleave,lbuttondown\" align=\"vcen singleline\" "
            L"endellipsis=\"true\" normaltextcolor=\"#FF393939\" selectedtextcolor=\"#FF1C4C76\" "
            L"normaltextpadding=\"9,0,0,0\" htmltext=\"true\" "
            L"bkselectedimage=\"res='159' restype='PNG' corner='10,0,10,0'\"");
        row->SetFixedHeight(kRowHeight);
        row->SetText(suggestion.Markup);
        // Drawn as tagged text once highlighted: its tag characters stay text.
        row->SetUserData(EscapeTaggedText(PlainForm(suggestion)));
        root_->Add(row);
        row->SetGroup(kRowGroup);
        const int textWidth =
            p::DrawTextMeasure(FontsOf(&PaintManager()), L"", nullptr, dc, PlainForm(suggestion))
                .Width();
        width = std::max(width, textWidth + 9 + 12);
    }
    const auto inset = root_->GetInset();
    const int padding = root_->GetChildPadding();
    const int rows = static_cast<int>(suggestions_.size());
    const int height = rows * (kRowHeight + padding) + inset.top + inset.bottom - padding;
    p::SetWindowPos(window_, nullptr, x - 8, y - 2, width, height,
                    p::SWP_NOZORDER | p::SWP_NOACTIVATE);
    PaintManager().Invalidate();
    if (show) p::ShowWindow(window_, p::SW_SHOWNOACTIVATE);
}

void MCSearchListWnd::Hide() {
    if (window_ && p::IsWindowVisible(window_)) p::ShowWindow(window_, p::SW_HIDE);
}

bool MCSearchListWnd::IsShown() const {
    return window_ && p::IsWindowVisible(window_);
}

int MCSearchListWnd::GetRowCount() const {
    return root_ ? root_->GetCount() : 0;
}

int MCSearchListWnd::GetHighlighted() const {
    for (int i = 0; i < GetRowCount(); ++i) {
        auto* row = root_->GetItemAt(i)->As<ZROption>();
        if (row && row->IsSelected()) return i;
    }
    return -1;
}

std::wstring MCSearchListWnd::GetRowText(int index) const {
    if (index < 0 || index >= GetRowCount()) return {};
    return root_->GetItemAt(index)->GetText();
}

void MCSearchListWnd::SelectPrevious() {
    const int rows = GetRowCount();
    if (rows == 0) return;
    int i = GetHighlighted() - 1;
    if (i < 0) i = rows - 1;
    Select(i);
}

void MCSearchListWnd::SelectNext() {
    const int rows = GetRowCount();
    if (rows == 0) return;
    int i = GetHighlighted() + 1;
    if (i >= rows) i = 0;
    Select(i);
}

void MCSearchListWnd::Select(int index) {
    if (auto* row = root_->GetItemAt(index)->As<ZROption>()) row->Selected(true);
    if (index < static_cast<int>(suggestions_.size())) {
        owner_.PutSuggestion(suggestions_[static_cast<std::size_t>(index)].BookName);
    }
}

void MCSearchListWnd::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        // The first paint comes with the first suggestions shown: they stay.
        if (suggestions_.empty()) Hide();
        return;
    }
    if (!msg.sender || !root_) return;
    const int index = root_->GetItemIndex(msg.sender);
    if (index < 0) return;
    auto* row = msg.sender->As<ZROption>();
    if (!row) return;
    switch (msg.type) {
        case UINOTIFY_MOUSEENTER:
            row->Selected(true);
            break;
        case UINOTIFY_MOUSELEAVE:
            row->Selected(false);
            break;
        case UINOTIFY_SELECTCHANGED: {
            // A highlighted row shows its plain form, the others the markup.
            const std::wstring text = row->GetText();
            row->SetText(row->GetUserData());
            row->SetUserData(text);
            break;
        }
        case UINOTIFY_LBUTTONDOWN:
            if (index < static_cast<int>(suggestions_.size())) {
                Hide();
                owner_.SearchSuggestion(suggestions_[static_cast<std::size_t>(index)].BookName);
            }
            break;
        default:
            break;
    }
}

}  // namespace Korvane
