#include "app/web/MCBookWeb.h"

#include <cwctype>

namespace Korvane {

namespace {

constexpr ZRExternalName kNames[] = {
    {L"Search", kBookWebSearch},     {L"BackPrevious", kBookWebBackPrevious},
    {L"SearchEx", kBookWebSearchEx}, {L"CategoryHtml", kBookWebCategoryHtml},
    {L"gotoUrl", kBookWebGotoUrl},   {L"gotoBook", kBookWebGotoBook},
};

// Argument `i` of a page call; a missing one reads as undefined.
const ZRScriptValue& Arg(const std::vector<ZRScriptValue>& args, std::size_t i) {
    static const ZRScriptValue none;
    return i < args.size() ? args[i] : none;
}

std::wstring TrimBlanks(const std::wstring& text) {
    constexpr const wchar_t* kBlanks = L" \r\t\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool ContainsNoCase(const std::wstring& text, const std::wstring& part) {
    std::wstring a(text), b(part);
    for (wchar_t& c : a) c = static_cast<wchar_t>(std::towlower(c));
    for (wchar_t& c : b) c = static_cast<wchar_t>(std::towlower(c));
    return a.find(b) != std::wstring::npos;
}

}  // namespace

MCBookWeb::MCBookWeb() = default;
MCBookWeb::~MCBookWeb() = default;

int MCBookWeb::GetClass() const {
    return UICLASS_BOOKWEB;
}

void* MCBookWeb::GetInterface(int id) {
    if (id == UICLASS_BOOKWEB || id == UICLASS_WEBBROWSER || id == UICLASS_ACTIVEX ||
        id == UICLASS_CONTROL) {
        return this;
    }
    return nullptr;
}

void MCBookWeb::Init() {
    SetExternal(this);
    ZRWebBrowser::Init();
}

void MCBookWeb::OnDocumentComplete(ZRBrowserFrame frame, const std::wstring& url) {
    ZRWebBrowser::OnDocumentComplete(frame, url);
    if (frame == GetBrowserFrame()) recovery_.OnPageLoaded();
    if (frame != GetBrowserFrame() || !owner_) return;
    if (pageLoaded_) pageLoaded_(*this);
    if (!ContainsNoCase(GetLocationUrl(), L"category.html")) return;
    const std::wstring domain = staticDomain_ ? staticDomain_() : std::wstring();
    if (domain.empty()) return;
    CallScriptFunction(L"setStaticDomain", {domain});  // a page without it is ignored
}

void MCBookWeb::OnEngineEnded(platform::EngineEnd reason) {
    recovery_.OnEngineEnded(*this, reason);
}

bool MCBookWeb::GetIdOfName(const std::wstring& name, int* id) {
    return ZRLookupExternalName(kNames, std::size(kNames), ZRNameMatch::NoCase, name, id);
}

std::int32_t MCBookWeb::Invoke(int id, std::uint16_t, const std::vector<ZRScriptValue>& args,
                               ZRScriptValue*) {
    if (id < kBookWebSearch || id > kBookWebGotoBook) return UI_E_NOTIMPL;
    // "重试" of the page shown after the engine failed twice: the page that
    // failed, once this call has returned.
    if (id == kBookWebBackPrevious) {
        std::wstring again = recovery_.Retry(*this);
        if (!again.empty()) {
            ui_.Post([again = std::move(again)](MCBookWeb& view) { view.Navigate(again); });
            return UI_S_OK;
        }
    }
    if (!owner_) return UI_S_OK;
    const int own = GetId();
    switch (id) {
        case kBookWebSearch:
            owner_->Search(Arg(args, 0).AsText(), 0, own);
            break;
        case kBookWebBackPrevious:
            owner_->BackPrevious(own);
            break;
        case kBookWebSearchEx: {
            std::wstring keyword = Arg(args, 0).AsText();
            const std::wstring extra = TrimBlanks(Arg(args, 1).AsText());
            if (!extra.empty()) keyword += L"+" + extra;
            owner_->Search(keyword, 1, own);
            break;
        }
        case kBookWebCategoryHtml:
            owner_->CategoryHtml(Arg(args, 0).AsInt(), Arg(args, 1).AsInt(), Arg(args, 2).AsInt());
            break;
        case kBookWebGotoUrl:
            owner_->GotoUrl(Arg(args, 0).AsText());
            break;
        case kBookWebGotoBook:
            owner_->GotoBook(Arg(args, 0).AsText(), Arg(args, 1).AsText(), Arg(args, 2).AsText(), 1,
                             own);
            break;
        default:
            break;
    }
    return UI_S_OK;
}

}  // namespace Korvane
