// The reader window's style controls: the font box filled from a worker,
// the font, size, speed and wait boxes, the colour-scheme options, and the
// window's own colours following the scheme.
#include <algorithm>
#include <utility>
#include <vector>

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/FontFamilies.h"
#include "reader/chapters/MCChapterList.h"
#include "reader/toolbar/FontList.h"
#include "reader/toolbar/ReaderChrome.h"
#include "reader/window/ReaderWindowIds.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

using namespace ReaderWindowIds;

// The Windows faces that stored settings name; the drawing layer maps them
// to the installed Chinese families.
constexpr wchar_t kYaHei[] = L"微软雅黑";
constexpr wchar_t kSongTi[] = L"宋体";

// How a stored value is matched against a box's item or a scheme option,
// without regard to case: over the whole text, or over the shorter of the
// two lengths.
enum class Agree { kWhole, kOverShorter };

bool Agrees(const std::wstring& a, const std::wstring& b, Agree how) {
    if (how == Agree::kWhole) return CompareNoCase(a, b) == 0;
    return CompareNoCaseN(a.c_str(), b.c_str(), std::min(a.size(), b.size())) == 0;
}

// What of a box's item is matched: its text, or its tag as decimal text.
enum class ItemKey { kText, kTag };

// Selects the first item of the box that agrees with the value; `fallback`
// when none does.
void SelectAgreeing(ZRCombo* combo, const std::wstring& value, ItemKey key, Agree how,
                    int fallback) {
    if (!combo) return;
    for (int i = 0; i < combo->GetItemCount(); ++i) {
        ZRControl* item = combo->GetComboItem(i);
        const std::wstring text =
            key == ItemKey::kTag ? std::to_wstring(item->GetTag()) : item->GetText();
        if (Agrees(text, value, how)) {
            combo->SelectItem(i);
            return;
        }
    }
    if (fallback < combo->GetItemCount()) combo->SelectItem(fallback);
}

// Selects the scheme option whose user data agrees with the stored colour
// type over the shorter length, the first option when none does; the
// options passed over on the way are enabled.
void SelectSchemeOption(const std::vector<ZRControl*>* group, const std::wstring& type) {
    if (!group || group->empty()) return;
    ZRControl* chosen = group->front();
    for (ZRControl* control : *group) {
        control->SetEnabled(true);
        if (Agrees(control->GetUserData(), type, Agree::kOverShorter)) {
            chosen = control;
            break;
        }
    }
    if (auto* option = chosen->As<ZROption>()) option->Selected(true);
}

}  // namespace

void ZRTomelReaderWnd::StartFontThread() {
    if (fontThread_.joinable()) return;
    fontThread_ = std::thread([this] {
        std::vector<std::wstring> names;
        std::vector<std::wstring> families = platform::ListFontFamiliesChineseFirst();
        // With any Chinese family installed the two usual faces can be shown.
        if (!families.empty()) {
            AddFontFamily(names, kYaHei);
            AddFontFamily(names, kSongTi);
        }
        for (const std::wstring& family : families) AddFontFamily(names, family);
        ui_.Post([names = std::move(names)](ZRTomelReaderWnd& w) mutable {
            w.FillFontCombo(std::move(names));
        });
    });
}

void ZRTomelReaderWnd::FillFontCombo(std::vector<std::wstring> names) {
    fontNames_ = std::move(names);
    auto* combo = PaintManager().FindControl<ZRCombo>(kFontNameCombo);
    if (combo) {
        combo->RemoveAll();
        const std::vector<std::wstring> items = OrderFontNames(fontNames_);
        for (const std::wstring& name : items) {
            auto* item = new ZRComboElement;
            item->SetManager(&PaintManager());
            item->SetText(name);
            item->SetFixedHeight(24);
            item->SetAttribute(L"normaltextpadding", L"8,0,0,0");
            item->SetAttribute(L"align", L"vcen singleline");
            item->SetAttribute(L"endellipsis", L"true");
            item->SetAttribute(L"selectedbkcolor", L"#FF2F7D6D");
            item->SetAttribute(L"selectedtextcolor", L"#FFFFFFFF");
            item->SetAttribute(L"hotbkcolor", L"#FFE9F2F0");
            item->SetDispatch(UIEVENT_SCROLLWHEEL, true);
            combo->Add(item);
        }
        const int chosen = FindFontItem(items, MCBookDataBase::Instance().GetFontName());
        if (chosen >= 0) {
            combo->SelectItem(chosen);
            combo->SetText(items[chosen]);
        }
    }
    for (int id : {kFontNameCombo, kFontSizeCombo, kSpeedCombo, kWaitTimeCombo}) {
        auto* box = PaintManager().FindControl<ZRCombo>(id);
        if (!box) continue;
        box->SetEnabled(true);
        // Chosen before the list was there: the box shows its item now.
        const int current = box->GetCurSel();
        if (ZRControl* item = box->GetComboItem(current)) {
            box->SetText(item->GetText());
        }
    }
    if (const auto* group = PaintManager().GetOptionGroup(kColourGroup)) {
        for (ZRControl* option : *group) option->SetEnabled(true);
    }
    uploadEnabled_ = true;
    styleReady_ = true;
    // The font names' list is new: in the scheme's colours like the others.
    ApplyWindowChrome();
}

void ZRTomelReaderWnd::SelectStyleControls() {
    ApplyWindowChrome();
    MCBookDataBase& db = MCBookDataBase::Instance();
    const auto combo = [&](int id) { return PaintManager().FindControl<ZRCombo>(id); };
    SelectAgreeing(combo(kFontSizeCombo), db.GetFontSize(), ItemKey::kTag, Agree::kWhole, 0);
    SelectAgreeing(combo(kSpeedCombo), db.GetSpeed(), ItemKey::kTag, Agree::kOverShorter, 2);
    SelectAgreeing(combo(kWaitTimeCombo), db.GetScrollPageWaitTime(), ItemKey::kTag,
                   Agree::kOverShorter, 0);
    // A theme of its own (colours or picture) leaves the theme options alone.
    if (!db.GetBkColor().empty() || !db.GetBkImage().empty() || !db.GetFontColor().empty()) {
        return;
    }
    SelectSchemeOption(PaintManager().GetOptionGroup(kColourGroup), db.GetColorType());
}

void ZRTomelReaderWnd::ReloadStyleControls() {
    MCBookDataBase& db = MCBookDataBase::Instance();
    // The selections below reach the page like a user's choice, but what
    // just came from the service is not sent back to it.
    const bool upload = uploadEnabled_;
    uploadEnabled_ = false;
    const auto combo = [&](int id) { return PaintManager().FindControl<ZRCombo>(id); };
    SelectAgreeing(combo(kFontNameCombo), db.GetFontName(), ItemKey::kText, Agree::kOverShorter, 0);
    SelectAgreeing(combo(kFontSizeCombo), db.GetFontSize(), ItemKey::kTag, Agree::kOverShorter, 0);
    SelectAgreeing(combo(kSpeedCombo), db.GetSpeed(), ItemKey::kTag, Agree::kOverShorter, 2);
    SelectAgreeing(combo(kWaitTimeCombo), db.GetScrollPageWaitTime(), ItemKey::kTag,
                   Agree::kOverShorter, 0);
    SelectSchemeOption(PaintManager().GetOptionGroup(kColourGroup), db.GetColorType());
    uploadEnabled_ = upload;
}

void ZRTomelReaderWnd::OnComboChosen(ZRNotifyMsg& msg) {
    auto* combo = msg.sender ? msg.sender->As<ZRCombo>() : nullptr;
    if (!combo) return;
    ZRControl* item = combo->GetComboItem(combo->GetCurSel());
    if (!item) return;
    combo->SetText(item->GetText());
    if (view_ && styleReady_) {
        const std::wstring tag = std::to_wstring(item->GetTag());
        switch (combo->GetId()) {
            case kFontNameCombo:
                view_->SetFontName(item->GetText());
                break;
            case kFontSizeCombo:
                view_->SetFontSize(tag);
                break;
            case kSpeedCombo:
                view_->SetSpeed(tag);
                break;
            case kWaitTimeCombo:
                view_->SetScrollPageWaitTime(tag);
                break;
            default:
                break;
        }
    }
    if (uploadEnabled_ && hooks_.UploadSettings) hooks_.UploadSettings();
}

void ZRTomelReaderWnd::OnColorOption(ZRNotifyMsg& msg) {
    auto* option = msg.sender ? msg.sender->As<ZROption>() : nullptr;
    if (option && option->GetGroup() == kColourGroup && view_ && styleReady_ &&
        option->IsSelected()) {
        // A scheme replaces the colours and picture of a custom style.
        view_->SetBkColor(L"");
        view_->SetBkImage(L"");
        view_->SetFontColor(L"");
        view_->SetColorType(option->GetUserData());
        ApplyWindowChrome();
    }
    if (uploadEnabled_ && hooks_.UploadSettings) hooks_.UploadSettings();
}

void ZRTomelReaderWnd::ApplyWindowChrome() {
    const ReaderChrome chrome = ChromeForScheme(MCBookDataBase::Instance().GetColorType());
    ApplyChrome(PaintManager(), chrome);
    if (auto* list = PaintManager().FindControl<MCChapterList>(kChapterList)) {
        list->SetColours(chrome.dark ? NightChapterListColours() : MCChapterListColours{});
    }
}

}  // namespace Korvane
