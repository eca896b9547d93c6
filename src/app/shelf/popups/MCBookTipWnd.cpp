#include "app/shelf/popups/MCBookTipWnd.h"

#include <algorithm>

#include "app/shelf/MCShelfIds.h"
#include "app/shelf/MCShelfLayout.h"
#include "base/Strings.h"
#include "platform/gui/Render.h"
#include "platform/gui/Window.h"

namespace Korvane {

namespace p = platform;

namespace {

// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; shown by the owner.
constexpr std::uint32_t kStyle = 0x86000000u;
constexpr std::uint32_t kExTool = 0x80u;
constexpr int kCardHeight = 118;

}  // namespace

p::Point BookCardPosition(const p::Rect& item, int clientBottom) {
    if (item.bottom - 3 + kCardHeight > clientBottom)
        return {item.left + 5, item.top - kCardHeight};
    return {item.left + 5, item.bottom - 3};
}

HWindow MCBookTipWnd::CreateFor(HWindow owner) {
    return Create(owner, L"", kStyle, kExTool, 0, 0, 1, 1);
}

void MCBookTipWnd::OnFinalMessage(HWindow) {
    delete this;
}

LResult MCBookTipWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    if (message == p::WM_MOUSEACTIVATE) return p::MA_NOACTIVATE;
    return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
}

LResult MCBookTipWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    PaintManager().Init(window_);
    PaintManager().SetAllowFocus(false);
    AttachShelfLayout(PaintManager(), "BookTip");
    PaintManager().AddNotifier(this);
    handled = true;
    return 0;
}

LResult MCBookTipWnd::OnSysCommand(std::uint32_t, WParam wParam, LParam, bool& handled) {
    // The card cannot be closed with Alt+F4.
    if ((wParam & 0xFFF0) == p::SC_CLOSE) return 0;
    handled = false;
    return 0;
}

void MCBookTipWnd::ShowBookInfo(const std::wstring& bookName, const std::wstring& author,
                                const std::wstring& siteName, const std::wstring& stateText,
                                const std::wstring& latestChapter) {
    // Names come from sites and the service: their braces print as text.
    auto line = [](const wchar_t* head, const std::wstring& value) {
        std::wstring text;
        FormatString(text, L"{c #8a8a8a}%s{/c}%s", std::wstring(head), p::EscapeHtmlText(value));
        return text;
    };
    p::DeviceContext dc;
    const int nameWidth =
        p::DrawTextMeasure(FontsOf(&PaintManager()), L"", nullptr, dc, L"书名：" + bookName)
            .Width();
    const int width = std::max(nameWidth + 32, kMinWidth);
    p::SetWindowPos(window_, nullptr, 0, 0, width, kHeight,
                    p::SWP_NOMOVE | p::SWP_NOZORDER | p::SWP_NOACTIVATE);
    if (ZRControl* name = PaintManager().FindControlById(kIdBookTipName)) {
        name->SetText(line(L"书名：", bookName));
        std::wstring badge;
        if (CompareNoCaseN(stateText.c_str(), L"已完结",
                           std::max<std::size_t>(stateText.size(), 3)) != 0) {
            FormatString(badge, L"res='%d' restype='PNG' dest='%d,0,%d,15'", kImgSerialBadge,
                         nameWidth + 2, nameWidth + 17);
        }
        name->SetAttribute(L"normalimage", badge);
    }
    if (ZRControl* label = PaintManager().FindControlById(kIdBookTipAuthor))
        label->SetText(line(L"作者：", author));
    if (ZRControl* label = PaintManager().FindControlById(kIdBookTipSite)) {
        label->SetText(line(L"站点：", siteName));
    }
    if (ZRControl* label = PaintManager().FindControlById(kIdBookTipChapter))
        label->SetText(latestChapter);
    PaintManager().Invalidate();
}

}  // namespace Korvane
