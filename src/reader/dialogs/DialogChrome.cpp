#include "reader/dialogs/DialogChrome.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "database/MCBookDataBase.h"
#include "reader/toolbar/ReaderChrome.h"
#include "ui/controls/ZRCombo.h"
#include "ui/core/ZRContainer.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {
namespace {

constexpr std::uint32_t kAccent = 0xFF2F7D6Du;
constexpr std::uint32_t kAlphaMask = 0xFF000000u;

std::wstring ColourText(std::uint32_t argb) {
    wchar_t text[12];
    std::swprintf(text, 12, L"#%08X", argb);
    return text;
}

bool Painted(std::uint32_t colour) {
    return (colour & kAlphaMask) != 0 && colour != kAccent;
}

// Marks drawn dark for a light caption, and their light drawings for a dark
// one: the close mark's light drawing is the one its red hover shows.
struct MarkPair {
    std::wstring_view onLight;
    std::wstring_view onDark;
};
constexpr MarkPair kMarks[] = {{L"res='183'", L"res='187'"}};

// A button without a background of its own shows its mark on the caption
// or pane behind it: the mark follows the scheme.
void ShowMarkFor(ZRControl* control, bool dark) {
    std::wstring image = control->GetStatusImage(0);
    for (const MarkPair& mark : kMarks) {
        const std::wstring_view from = dark ? mark.onLight : mark.onDark;
        const std::wstring_view to = dark ? mark.onDark : mark.onLight;
        const std::size_t at = image.find(from);
        if (at == std::wstring::npos) continue;
        image.replace(at, from.size(), to);
        control->SetAttribute(L"normalimage", image);
        return;
    }
}

bool IsMuted(const std::wstring& name) {
    return name.size() > 5 && name.compare(name.size() - 5, 5, L"label") == 0;
}

void Paint(ZRControl* control, const ReaderChrome& chrome) {
    const std::wstring line = ColourText(chrome.line);
    switch (control->GetClass()) {
        case UICLASS_BUTTON:
            if (Painted(control->GetBkColor())) {
                control->SetBkColor(chrome.bar);
                control->SetAttribute(L"hotbkcolor", ColourText(chrome.hover));
                control->SetAttribute(L"pushedbkcolor", line);
                control->SetAttribute(L"bordercolor", line);
                control->SetTextColor(chrome.text);
            } else if ((control->GetBkColor() & kAlphaMask) == 0) {
                ShowMarkFor(control, chrome.dark);
            }
            break;
        case UICLASS_LABEL:
            control->SetTextColor(IsMuted(control->GetName()) ? chrome.mutedText : chrome.text);
            break;
        case UICLASS_EDIT:
        case UICLASS_COMBO: {
            const std::uint32_t field = chrome.dark ? chrome.frame : chrome.bar;
            control->SetBkColor(field);
            // An edit's open box shows its text on the same field colour.
            if (control->GetClass() == UICLASS_EDIT) {
                control->SetAttribute(L"nativebkcolor", ColourText(field));
            }
            control->SetAttribute(L"hotbkcolor", ColourText(chrome.hover));
            control->SetAttribute(L"bordercolor", line);
            control->SetTextColor(chrome.text);
            if (auto* combo = control->As<ZRCombo>()) ApplyComboListChrome(*combo, chrome);
            break;
        }
        case UICLASS_COMBOELEMENT:
        case UICLASS_OPTION:
            break;
        default:
            if (Painted(control->GetBkColor())) control->SetBkColor(chrome.bar);
            if (control->GetBorderSize() > 0 && (control->GetBorderColor() & kAlphaMask) != 0) {
                control->SetAttribute(L"bordercolor", line);
            }
            break;
    }
    control->Invalidate();
    if (auto* container = control->As<ZRContainer>()) {
        for (int i = 0; i < container->GetCount(); ++i) Paint(container->GetItemAt(i), chrome);
    }
}

}  // namespace

void ApplyDialogChrome(const ZRWindowImplBase& dialog, const ReaderChrome& chrome) {
    if (ZRControl* root = dialog.GetRoot()) Paint(root, chrome);
}

void ApplyStoredDialogChrome(const ZRWindowImplBase& dialog) {
    ApplyDialogChrome(dialog, ChromeForScheme(MCBookDataBase::Instance().GetColorType()));
}

}  // namespace Korvane
