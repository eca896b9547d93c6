#include "reader/dialogs/MCAddBookShelfDlg.h"

#include <utility>

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "reader/ReaderPaths.h"
#include "reader/view/ITomelReaderWeb.h"
#include "shared/MCImageText.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZREdit.h"

namespace Korvane {

namespace {

constexpr unsigned kReaderLayout = 132;

enum : int {
    kClose = 100,
    kInputPane = 101,
    kCover = 102,
    kBookName = 103,
    kNewCategory = 104,
    kCategoryCombo = 105,
    kNewMode = 106,
    kChooseMode = 107,
    kResultPane = 108,
    kAdd = 109,
    kReadNow = 110,
    kCancel = 111,
    kViewShelf = 112,
    kDone = 113,
    kResultText = 114,
};

constexpr int kDefaultCover = 213;
constexpr int kSelectedRow = 204;
const wchar_t kAllCategory[] = L"全部";

std::wstring DrawnCover() {
    return FormatString(L"res='%d' restype='PNG'", kDefaultCover);
}

}  // namespace

std::wstring BookCoverImage(const std::wstring& siteId, const std::wstring& storyId) {
    const std::wstring path = GetBookCoverPathIfExists(siteId, storyId);
    const std::wstring image = ImageFileText(path);
    return image.empty() ? DrawnCover() : image;
}

MCAddBookShelfDlg::MCAddBookShelfDlg(std::wstring siteId, std::wstring storyId,
                                     std::wstring bookName, std::wstring coverImage,
                                     ITomelReaderWeb* sink)
    : MCLayoutDialog(kReaderLayout, "AddBookShelf"),
      SiteID(std::move(siteId)),
      StoryID(std::move(storyId)),
      BookName(std::move(bookName)),
      CoverImage(std::move(coverImage)),
      Sink(sink) {}

void MCAddBookShelfDlg::ShowControl(int id, bool visible) {
    if (ZRControl* control = FindById(id)) control->SetVisible(visible);
}

void MCAddBookShelfDlg::InitControls() {
    FillCategories();
    SetControlText(kBookName, BookName);
    if (CoverImage.empty()) CoverImage = DrawnCover();
    if (ZRControl* cover = FindById(kCover)) cover->SetAttribute(L"bknormalimage", CoverImage);
}

void MCAddBookShelfDlg::FillCategories() {
    auto* combo = FindAs<ZRCombo>(kCategoryCombo);
    if (!combo) return;
    combo->RemoveAll();
    Categories.clear();
    std::vector<MCCategoryRecord> all;
    MCBookDataBase::Instance().GetCategories(all);
    for (MCCategoryRecord& category : all) {
        if (category.CategoryName == kAllCategory) continue;
        Categories.push_back(std::move(category));
    }
    const std::wstring selected =
        FormatString(L"res='%d' restype='PNG' corner='1,0,1,0'", kSelectedRow);
    for (const MCCategoryRecord& category : Categories) {
        auto* item = new ZRComboElement;
        item->SetManager(&PaintManager());
        item->SetText(category.CategoryName);
        item->SetFixedHeight(22);
        item->SetAttribute(L"normaltextpadding", L"8,0,0,0");
        item->SetAttribute(L"align", L"vcen singleline");
        item->SetAttribute(L"endellipsis", L"true");
        item->SetAttribute(L"selectedtextcolor", L"#FFFFFFFF");
        item->SetAttribute(L"selectedimage", selected);
        item->SetAttribute(L"hotbkcolor", L"#FFE9F2F0");
        item->SetDispatch(UIEVENT_SCROLLWHEEL, true);
        combo->Add(item);
    }
    if (!Categories.empty()) {
        combo->SelectItem(0);
        combo->SetText(Categories.front().CategoryName);
    }
}

void MCAddBookShelfDlg::SetNewCategoryMode(bool on) {
    ShowControl(kCategoryCombo, !on);
    ShowControl(kNewMode, !on);
    ShowControl(kNewCategory, on);
    ShowControl(kChooseMode, on);
    NewCategoryMode = on;
    // The name field opens for typing: keys typed now land in it, no click
    // needed, a name typed before selected to be replaced.
    if (on) {
        if (auto* edit = FindAs<ZREdit>(kNewCategory)) edit->StartEditing();
    }
    PaintManager().Invalidate();
}

void MCAddBookShelfDlg::AddToShelf() {
    MCBookDataBase& db = MCBookDataBase::Instance();
    std::wstring category;
    if (NewCategoryMode) {
        ZRControl* edit = FindById(kNewCategory);
        category = edit ? edit->GetText() : std::wstring();
        TrimLeft(category, L" \r\t\n");
        TrimRight(category, L" \r\t\n");
        // A category of that name that exists already takes the book as it
        // is: its identifier and place stay, and nothing is sent for it.
        MCCategoryRecord stored;
        if (!category.empty() &&
            db.AddCategory(category, stored) == MCBookDataBase::NewCategory::kAdded) {
            FillCategories();
            if (Sink) Sink->SyncCategory(L"AddCategory", L"", category);
        }
    } else if (auto* combo = FindAs<ZRCombo>(kCategoryCombo)) {
        const int chosen = combo->GetCurSel();
        if (chosen >= 0 && chosen < static_cast<int>(Categories.size())) {
            category = Categories[chosen].CategoryName;
        }
    }
    MCBookRecord before;
    db.GetBook(SiteID, StoryID, before);
    const std::wstring recordId = NewGuidString();
    db.TouchUpdateTime(SiteID, StoryID);
    // The book's author, introduction and class stay what they were.
    db.SaveBookInfo(SiteID, StoryID, recordId, before.SiteName, BookName, before.StoryAuthor,
                    before.StoryIntro, before.StoryLastInfo, before.StoryClass);
    db.AddToShelf(recordId, SiteID, StoryID);
    db.SetStoryCategory(SiteID, StoryID, category);
    if (Sink) Sink->SyncHistory(L"AddHistory", before.ID, SiteID, StoryID);
    for (int id : {kInputPane, kAdd, kCancel}) ShowControl(id, false);
    ShowControl(kDone, true);
    SetControlText(kResultText, FormatString(L"已成功将【%s】加入书架中！", BookName));
    ShowControl(kResultPane, true);
    PaintManager().Invalidate();
    Added = true;
}

void MCAddBookShelfDlg::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        InitControls();
        return;
    }
    if (msg.type == UINOTIFY_ITEMSELECT) {
        // The box shows the row chosen.
        if (auto* combo = msg.sender ? msg.sender->As<ZRCombo>() : nullptr) {
            if (ZRControl* item = combo->GetComboItem(combo->GetCurSel())) {
                combo->SetText(item->GetText());
            }
        }
        return;
    }
    if (msg.type != UINOTIFY_CLICK || !msg.sender) return;
    switch (msg.sender->GetId()) {
        case kClose:
        case kCancel:
        case kDone:
            Close();
            break;
        case kNewMode:
            SetNewCategoryMode(true);
            break;
        case kChooseMode:
            SetNewCategoryMode(false);
            break;
        case kAdd:
            if (!Added) AddToShelf();
            break;
        case kReadNow:
            ReadNowClicked = true;
            Close();
            break;
        case kViewShelf:
            ViewShelfClicked = true;
            Close();
            break;
        default:
            break;
    }
}

}  // namespace Korvane
