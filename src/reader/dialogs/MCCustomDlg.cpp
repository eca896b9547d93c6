#include "reader/dialogs/MCCustomDlg.h"

#include <cstdio>

#include "base/Files.h"
#include "database/MCBookDataBase.h"
#include "reader/ReaderFileDialog.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"

namespace Korvane {

namespace {

constexpr unsigned kReaderLayout = 132;

enum : int {
    kClose = 100,
    kOk = 101,
    kCancel = 102,
    kPicture = 103,
    kBrowse = 104,
    kWidthCombo = 105,
    kRowSpaceCombo = 106,
    kSchemeGroup = 101,
    kSwatchGroup = 102,
    kFontColourGroup = 103,
    kFirstScheme = 107,
    kBlackText = 118,
    kFirstSwatch = 120,
};

// The scheme options in the order they are looked up.
constexpr int kSchemes[] = {107, 108, 109, 110, 227, 111, 112};

const wchar_t kNoPicture[] = L"{无背景}";

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

ZROption* AsOption(ZRControl* control) {
    return control ? control->As<ZROption>() : nullptr;
}

void SelectComboByTag(ZRControl* control, const std::wstring& value) {
    auto* combo = control ? control->As<ZRCombo>() : nullptr;
    if (!combo) return;
    for (int i = 0; i < combo->GetItemCount(); ++i) {
        ZRControl* item = combo->GetComboItem(i);
        if (std::to_wstring(item->GetTag()) == value) {
            combo->SelectItem(i);
            combo->SetText(item->GetText());
            return;
        }
    }
}

}  // namespace

std::wstring ColourValue(std::uint32_t argb) {
    wchar_t text[12];
    std::swprintf(text, 12, L"#%x", argb);
    return text;
}

MCCustomDlg::MCCustomDlg(ZRTomelReaderWnd* owner)
    : MCLayoutDialog(kReaderLayout, "Custom"), Owner(owner) {}

void MCCustomDlg::DeselectGroup(int group) {
    const std::vector<ZRControl*>* members = PaintManager().GetOptionGroup(group);
    if (!members) return;
    for (ZRControl* control : *members) {
        if (ZROption* option = AsOption(control); option && option->IsSelected()) {
            option->Selected(false);
        }
    }
}

bool MCCustomDlg::SelectInGroup(int group, const std::wstring& value, bool byColour) {
    const std::vector<ZRControl*>* members = PaintManager().GetOptionGroup(group);
    if (!members) return false;
    for (ZRControl* control : *members) {
        const std::wstring key =
            byColour ? ColourValue(control->GetBkColor()) : control->GetUserData();
        if (key == value) {
            if (ZROption* option = AsOption(control)) option->Selected(true);
            return true;
        }
    }
    return false;
}

void MCCustomDlg::InitControls() {
    OrigColorType = Db().GetColorType();
    OrigBkColor = Db().GetBkColor();
    OrigBkImage = Db().GetBkImage();
    OrigFontColor = Db().GetFontColor();
    if (OrigBkColor.empty() && OrigBkImage.empty() && OrigFontColor.empty()) {
        int chosen = kFirstScheme;
        for (int id : kSchemes) {
            ZRControl* scheme = FindById(id);
            if (scheme && scheme->GetText() == OrigColorType) {
                chosen = id;
                break;
            }
        }
        if (ZROption* option = AsOption(FindById(chosen))) option->Selected(true);
    } else {
        if (!OrigBkImage.empty()) SetControlText(kPicture, OrigBkImage);
        if (!OrigFontColor.empty() && !SelectInGroup(kFontColourGroup, OrigFontColor, false)) {
            if (ZROption* option = AsOption(FindById(kBlackText))) option->Selected(true);
        }
        if (!OrigBkColor.empty() && !SelectInGroup(kSwatchGroup, OrigBkColor, true)) {
            if (ZROption* option = AsOption(FindById(kFirstSwatch))) option->Selected(true);
        }
    }
    OrigRowSpace = Db().GetRowSpace();
    OrigContentWidth = Db().GetContentWidth();
    SelectComboByTag(FindById(kRowSpaceCombo), OrigRowSpace);
    SelectComboByTag(FindById(kWidthCombo), OrigContentWidth);
    Changed = false;
    Initialising = false;
}

void MCCustomDlg::OnSelectionChanged(ZROption& option) {
    if (Initialising || !option.IsSelected() || !Owner) return;
    ZRTomelReaderWeb* view = Owner->GetView();
    Changed = true;
    switch (option.GetGroup()) {
        case kSchemeGroup:
            DeselectGroup(kSwatchGroup);
            DeselectGroup(kFontColourGroup);
            SetControlText(kPicture, kNoPicture);
            // The reader window's own handling clears the custom colours and
            // picture and applies the scheme.
            Owner->SelectColorOption(option.GetText());
            break;
        case kSwatchGroup:
            DeselectGroup(kSchemeGroup);
            Owner->SelectColorOption(L"");
            Owner->SetBkColorText(ColourValue(option.GetBkColor()));
            if (view) view->SetBkColor(Owner->GetBkColorText());
            Db().SetBkImage(L"");
            SetControlText(kPicture, kNoPicture);
            break;
        case kFontColourGroup:
            DeselectGroup(kSchemeGroup);
            Owner->SelectColorOption(L"");
            if (view) view->SetFontColor(option.GetUserData());
            break;
        default:
            break;
    }
}

void MCCustomDlg::OnComboChosen(ZRControl* control) {
    auto* combo = control ? control->As<ZRCombo>() : nullptr;
    if (!combo) return;
    ZRControl* item = combo->GetComboItem(combo->GetCurSel());
    if (!item) return;
    combo->SetText(item->GetText());
    Changed = true;
    if (Initialising || !Owner || !Owner->GetView()) return;
    const std::wstring value = std::to_wstring(item->GetTag());
    if (combo->GetId() == kWidthCombo) Owner->GetView()->SetContentWidth(value);
    if (combo->GetId() == kRowSpaceCombo) Owner->GetView()->SetRowSpace(value);
}

void MCCustomDlg::AskAndRestore() {
    const std::wstring text = L"您的设置还没有保存，是否保存？";
    const bool keep = Owner && Owner->GetHooks().Ask ? Owner->GetHooks().Ask(L"", text)
                                                     : ShowMessageBox(GetHWND(), L"", text);
    if (keep || !Owner) return;
    Owner->SelectColorOption(OrigColorType);
    if (ZRTomelReaderWeb* view = Owner->GetView()) {
        view->SetBkColor(OrigBkColor);
        view->SetBkImage(OrigBkImage);
        view->SetFontColor(OrigFontColor);
        view->SetRowSpace(OrigRowSpace);
        view->SetContentWidth(OrigContentWidth);
    }
}

void MCCustomDlg::BrowsePicture() {
    ZRControl* edit = FindById(kPicture);
    const std::wstring current = edit ? edit->GetText() : std::wstring();
    const std::wstring folder = current == kNoPicture ? std::wstring() : GetFolderOfPath(current);
    std::wstring path;
    const bool chosen = Owner && Owner->GetHooks().ChoosePicture
                            ? Owner->GetHooks().ChoosePicture(folder, &path)
                            : ChooseBackgroundPicture(GetHWND(), folder, &path);
    if (!chosen || path.empty() || !Owner) return;
    DeselectGroup(kSchemeGroup);
    Owner->SelectColorOption(L"");
    SetControlText(kPicture, path);
    Changed = true;
    if (Owner->GetView()) Owner->GetView()->SetBkImage(path);
    Db().SetBkColor(L"");
}

void MCCustomDlg::Notify(ZRNotifyMsg& msg) {
    switch (msg.type) {
        case UINOTIFY_WINDOWINIT:
            InitControls();
            return;
        case UINOTIFY_SELECTCHANGED:
            if (ZROption* option = AsOption(msg.sender)) OnSelectionChanged(*option);
            return;
        case UINOTIFY_ITEMSELECT:
            OnComboChosen(msg.sender);
            return;
        case UINOTIFY_CLICK:
            break;
        default:
            return;
    }
    if (!msg.sender) return;
    switch (msg.sender->GetId()) {
        case kOk:
            Close();
            break;
        case kClose:
        case kCancel:
            if (Changed) AskAndRestore();
            Close();
            break;
        case kBrowse:
            BrowsePicture();
            break;
        default:
            break;
    }
}

}  // namespace Korvane
