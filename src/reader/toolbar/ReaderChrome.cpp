#include "reader/toolbar/ReaderChrome.h"

#include <cstdio>

#include "ui/controls/ZRCombo.h"
#include "ui/core/ZRContainer.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

constexpr std::uint32_t kAccent = 0xFF2F7D6Du;
// The accent lightened to stand out on the night scheme's bars.
constexpr std::uint32_t kNightLink = 0xFF7CC4B2u;

// Layout ids of the window's frame and chapter pane.
constexpr int kOuterId = 122;
constexpr int kPaneId = 132;

struct Scheme {
    const wchar_t* name;
    ReaderChrome chrome;
};

// Light schemes keep white bars with a rule tinted like the page; the night
// scheme darkens everything around the page.
const Scheme kSchemes[] = {
    {L"灰白", {0xFFECEEF1, 0xFFFFFFFF, 0xFF2B2F36, 0xFF7A828E, 0xFFDDE1E6, 0xFFE9F2F0, false}},
    {L"水蓝", {0xFFE3EDF4, 0xFFF7FAFD, 0xFF25323F, 0xFF6F7F8E, 0xFFCFDDE8, 0xFFE4EEF6, false}},
    {L"黄橙", {0xFFF1E8D6, 0xFFFCF8EF, 0xFF3A3226, 0xFF857A66, 0xFFE6DAC2, 0xFFF3EAD6, false}},
    {L"草绿", {0xFFE2ECDF, 0xFFF7FBF6, 0xFF263326, 0xFF718271, 0xFFD2E0CE, 0xFFE6F0E3, false}},
    {L"淡粉", {0xFFF1E4E7, 0xFFFDF8F9, 0xFF3A2A2E, 0xFF86737A, 0xFFE8D3D9, 0xFFF5E6EA, false}},
    {L"洋红", {0xFFEEE0EA, 0xFFFCF7FA, 0xFF3A2634, 0xFF85717F, 0xFFE4CFDD, 0xFFF3E3EE, false}},
    {L"夜间", {0xFF15181C, 0xFF1E2227, 0xFFC9CED6, 0xFF8A919B, 0xFF32373E, 0xFF2A3037, true}},
};

std::wstring ColourText(std::uint32_t argb) {
    wchar_t text[12];
    std::swprintf(text, 12, L"#%08X", argb);
    return text;
}

void PaintButtons(ZRContainer& container, const ReaderChrome& chrome) {
    for (int i = 0; i < container.GetCount(); ++i) {
        ZRControl* child = container.GetItemAt(i);
        const int kind = child->GetClass();
        if (kind == UICLASS_BUTTON && child->GetBkColor() != kAccent) {
            child->SetBkColor(chrome.bar);
            child->SetAttribute(L"hotbkcolor", ColourText(chrome.hover));
            child->SetAttribute(L"pushedbkcolor", ColourText(chrome.line));
            child->SetAttribute(L"bordercolor", ColourText(chrome.line));
            child->SetTextColor(chrome.text);
        } else if (kind == UICLASS_LABEL) {
            child->SetTextColor(child->GetId() == 100 ? chrome.text : chrome.mutedText);
        } else if (kind == UICLASS_COMBO) {
            child->SetBkColor(chrome.bar);
            child->SetAttribute(L"hotbkcolor", ColourText(chrome.hover));
            child->SetAttribute(L"bordercolor", ColourText(chrome.line));
            child->SetTextColor(chrome.text);
            if (auto* combo = child->As<ZRCombo>()) ApplyComboListChrome(*combo, chrome);
        }
        child->Invalidate();
    }
}

// The status bar's links keep a link's colour on the bar's own background.
void PaintLinks(ZRContainer& container, const ReaderChrome& chrome) {
    const std::uint32_t link = chrome.dark ? kNightLink : kAccent;
    for (int i = 0; i < container.GetCount(); ++i) {
        ZRControl* child = container.GetItemAt(i);
        if (child->GetClass() != UICLASS_BUTTON) continue;
        child->SetBkColor(chrome.bar);
        child->SetAttribute(L"hotbkcolor", ColourText(chrome.bar));
        child->SetAttribute(L"pushedbkcolor", ColourText(chrome.bar));
        child->SetTextColor(link);
        child->SetAttribute(L"hottextcolor", ColourText(link));
        child->Invalidate();
    }
}

}  // namespace

ReaderChrome ChromeForScheme(const std::wstring& colorType) {
    for (const Scheme& scheme : kSchemes) {
        if (colorType == scheme.name) return scheme.chrome;
    }
    return kSchemes[0].chrome;
}

void ApplyComboListChrome(ZRCombo& combo, const ReaderChrome& chrome) {
    const std::wstring line = ColourText(chrome.line);
    combo.SetAttribute(L"dropbox", L"vscrollbar=\"true\" normalbkcolor=\"" +
                                       ColourText(chrome.bar) + L"\" bordercolor=\"" + line +
                                       L"\" bordersize=\"1\" inset=\"1,1,1,1\"");
    // The combo gives these to each row, also to rows added later.
    combo.SetAttribute(L"itemnormaltextcolor", ColourText(chrome.text));
    combo.SetAttribute(L"itemhotbkcolor", ColourText(chrome.hover));
}

void ApplyChrome(ZRPaintManager& manager, const ReaderChrome& chrome) {
    if (ZRControl* outer = manager.FindControlById(kOuterId)) {
        outer->SetBkColor(chrome.frame);
        outer->SetAttribute(L"bordercolor", ColourText(chrome.line));
    }
    for (const wchar_t* name : {L"toolbar", L"stylebar"}) {
        if (auto* bar = manager.FindControl<ZRContainer>(name)) {
            bar->SetBkColor(chrome.bar);
            PaintButtons(*bar, chrome);
        }
    }
    if (auto* bar = manager.FindControl<ZRContainer>(L"statusbar")) {
        bar->SetBkColor(chrome.bar);
        PaintLinks(*bar, chrome);
    }
    for (const wchar_t* name : {L"toolrule", L"stylerule", L"statusrule"}) {
        if (ZRControl* rule = manager.FindControlByName(name)) rule->SetBkColor(chrome.line);
    }
    if (auto* pane = manager.FindControl<ZRContainer>(kPaneId)) {
        pane->SetBkColor(chrome.bar);
        PaintButtons(*pane, chrome);
    }
    if (ZRControl* root = manager.GetRoot()) root->Invalidate();
}

}  // namespace Korvane
