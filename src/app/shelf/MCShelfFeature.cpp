#include "app/shelf/MCShelfFeature.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCBookSlug.h"
#include "app/shelf/MCCategoryStore.h"
#include "app/shelf/MCShelfLayout.h"
#include "app/shelf/MCShelfOrder.h"
#include "app/shelf/dialogs/MCAddSortDlg.h"
#include "app/shelf/dialogs/MCSortMgrDlg.h"
#include "base/Files.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/gui/Render.h"
#include "platform/gui/Window.h"
#include "shared/dialogs/MCDelBookTipWnd.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "ui/controls/ZRMenu.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr const wchar_t* kCategoryCaption = L"小说分类";
// The store's option of its category list ("分类列表").
constexpr int kIdCategoryStoreOption = 251;
// Heights of the recent-reading card, open and closed (its title row and
// border).
constexpr int kRecentCardOpen = 132;
constexpr int kRecentCardClosed = 42;
// The sort options of the shelf page, by name, in the order of the kinds.
constexpr const wchar_t* kSortOptions[] = {L"sortbyread", L"sortbyadded", L"sortbyauthor",
                                           L"sortbyname"};

MCBookShelfItem* AsShelfItem(ZRControl* control) {
    return control ? control->As<MCBookShelfItem>() : nullptr;
}

// A menu that tells its opener when its window is gone.
class ClosingMenuWnd : public ZRMenuWnd {
public:
    ClosingMenuWnd(HWindow owner, std::function<void()> closed)
        : ZRMenuWnd(owner), closed_(std::move(closed)) {}
    void OnFinalMessage(HWindow window) override {
        std::function<void()> closed = std::move(closed_);
        ZRMenuWnd::OnFinalMessage(window);
        if (closed) closed();
    }

private:
    std::function<void()> closed_;
};

}  // namespace

MCShelfFeature::MCShelfFeature(IShelfHost& host) : host_(host) {}

MCShelfFeature::~MCShelfFeature() {
    Close();
}

void MCShelfFeature::SetSync(IShelfSync* sync) {
    sync_ = sync;
}

IShelfSync& MCShelfFeature::Sync() {
    return sync_ ? *sync_ : noSync_;
}

ZRControl* MCShelfFeature::Find(int id) const {
    return host_.ShelfControl(id);
}

MCBookShelf* MCShelfFeature::Shelf() const {
    ZRControl* control = Find(kIdBookShelf);
    return control ? control->As<MCBookShelf>() : nullptr;
}

MCBookSlug* MCShelfFeature::Strip() const {
    ZRControl* control = Find(kIdRecentStrip);
    return control ? control->As<MCBookSlug>() : nullptr;
}

// ---------------------------------------------------------------------------
// Start and close
// ---------------------------------------------------------------------------
void MCShelfFeature::Start() {
    SetStripOpen(true);
    const HWindow window = host_.ShelfWindow();
    if (!bookTip_) {
        auto* tip = new MCBookTipWnd;
        if (tip->CreateFor(window)) {
            bookTip_ = MCPopupHandle<MCBookTipWnd>(tip);
        } else {
            delete tip;
        }
    }
    if (!syncTip_) {
        auto* tip = new MCSyncTipWnd;
        if (tip->CreateFor(window)) {
            syncTip_ = MCPopupHandle<MCSyncTipWnd>(tip);
        } else {
            delete tip;
        }
    }
    if (!updateTip_) {
        auto* tip = new MCUpdateTipWnd;
        if (tip->CreateHidden()) {
            tip->SetSink(this);
            updateTip_ = MCPopupHandle<MCUpdateTipWnd>(tip);
        } else {
            delete tip;
        }
    }
}

void MCShelfFeature::ShowCategoryStore() {
    host_.ShowStorePage();
    ZRControl* control = Find(kIdCategoryStoreOption);
    if (auto* option = control ? control->As<ZROption>() : nullptr) option->Selected(true);
}

void MCShelfFeature::StartLocalReading() {
    StartReaderForLocalFile();
}

void MCShelfFeature::SetStripOpen(bool open) {
    StripOpen = open;
    if (ZRControl* button = Find(kIdStripToggle)) {
        button->SetAttribute(L"normalimage", open ? L"res='306' restype='PNG' source='0,14,178,27'"
                                                  : L"res='306' restype='PNG' source='0,0,178,13'");
        button->SetToolTip(open ? L"收起最近阅读" : L"展开最近阅读");
    }
    if (ZRControl* panel = Find(kIdStripPanel)) panel->SetVisible(open);
    if (ZRControl* other = Find(kIdStripClosed)) other->SetVisible(false);
    // The card holding them keeps only its title row while closed, and the
    // shelf above takes the room.
    if (ZRControl* card = host_.ShelfControl(L"recentcard")) {
        card->SetFixedHeight(open ? kRecentCardOpen : kRecentCardClosed);
        card->NeedParentUpdate();
    }
    host_.InvalidateShelf();
}

void MCShelfFeature::Close() {
    // Each window deletes its object when it is destroyed.
    if (MCUpdateTipWnd* tip = updateTip_.Get()) tip->SetSink(nullptr);
    updateTip_.Destroy();
    bookTip_.Destroy();
    syncTip_.Destroy();
    // Each book detaches its requests (a reply in progress ends first); no
    // cover reaches the shelf afterwards.
    ShelfBooks.clear();
    coverListener_.DropQueued();
}

void MCShelfFeature::HideTips() {
    if (MCBookTipWnd* tip = bookTip_.Get()) p::ShowWindow(tip->GetHWND(), p::SW_HIDE);
    if (MCSyncTipWnd* tip = syncTip_.Get()) p::ShowWindow(tip->GetHWND(), p::SW_HIDE);
}

void MCShelfFeature::ShowNewChapters() {
    MCUpdateTipWnd* tip = updateTip_.Get();
    if (!tip || !MCSettings::GetUpdateStoryTip()) return;
    tip->ShowCurrentUpdate();
    if (!p::IsWindowVisible(tip->GetHWND())) tip->SlideIn();
}

void MCShelfFeature::ShowShelf(MCUpdateTipWnd*, const std::wstring&, const std::wstring&) {
    host_.ShowShelfPage();
}

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------
const std::map<int, MCShelfFeature::NotifyHandler>& MCShelfFeature::ClickHandlers() {
    using Feature = MCShelfFeature;
    static const std::map<int, NotifyHandler> handlers = {
        {kIdShelfAddCategory,
         [](Feature& shelf, ZRNotifyMsg&) { return shelf.AddCategory(), true; }},
        {kIdShelfOpen,
         [](Feature& shelf, ZRNotifyMsg&) {
             if (!shelf.selectedSite_.empty()) {
                 shelf.OpenBook(shelf.selectedSite_, shelf.selectedStory_);
             }
             return true;
         }},
        {kIdShelfExport,
         [](Feature& shelf, ZRNotifyMsg&) {
             if (!shelf.selectedSite_.empty()) {
                 shelf.OpenExport(shelf.selectedSite_, shelf.selectedStory_);
             }
             return true;
         }},
        {kIdShelfDelete,
         [](Feature& shelf, ZRNotifyMsg&) {
             shelf.DeleteBook(shelf.selectedSite_, shelf.selectedStory_);
             return true;
         }},
        {kIdShelfFilterButton,
         [](Feature& shelf, ZRNotifyMsg&) {
             shelf.ApplyShelfFilter();
             return false;  // the tagged click follows
         }},
        {kIdShelfCategoryManager,
         [](Feature& shelf, ZRNotifyMsg&) { return shelf.ShowCategoryManager(), true; }},
        {kIdShelfCategoryStore,
         [](Feature& shelf, ZRNotifyMsg&) { return shelf.ShowCategoryStore(), true; }},
        {kIdShelfLocalRead,
         [](Feature& shelf, ZRNotifyMsg&) { return shelf.StartLocalReading(), true; }},
        {kIdStripToggle,
         [](Feature& shelf, ZRNotifyMsg&) { return shelf.SetStripOpen(!shelf.StripOpen), true; }},
    };
    return handlers;
}

bool MCShelfFeature::OnClick(ZRNotifyMsg& msg) {
    ZRControl* sender = msg.sender;
    const auto& clicks = ClickHandlers();
    if (const auto click = clicks.find(sender->GetId()); click != clicks.end()) {
        return click->second(*this, msg);
    }
    if (sender->GetName() == L"shelfgostore") {
        host_.ShowStorePage();
        return true;
    }
    if (sender->GetName() == L"shelfsearch") {
        if (ZRControl* edit = Find(kIdSearchEdit)) edit->SetFocus();
        return true;
    }
    return false;
}

const std::map<int, MCShelfFeature::NotifyHandler>& MCShelfFeature::NotifyHandlers() {
    using Feature = MCShelfFeature;
    static const std::map<int, NotifyHandler> handlers = {
        {UINOTIFY_CLICK, [](Feature& shelf, ZRNotifyMsg& msg) { return shelf.OnClick(msg); }},
        {UINOTIFY_MOUSEENTER,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             MCBookShelfItem* item = AsShelfItem(msg.sender);
             if (item) shelf.ShowBookCard(item);
             return item != nullptr;
         }},
        {UINOTIFY_MOUSELEAVE,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             if (!AsShelfItem(msg.sender)) return false;
             if (MCBookTipWnd* tip = shelf.bookTip_.Get())
                 p::ShowWindow(tip->GetHWND(), p::SW_HIDE);
             return true;
         }},
        {UINOTIFY_CONTEXTMENU,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             if (!AsShelfItem(msg.sender) && !msg.sender->As<ZROption>()) return false;
             shelf.OnContextMenu(msg);
             return true;
         }},
        {UINOTIFY_SELECTCHANGED,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             ZRControl* sender = msg.sender;
             auto* option = sender->As<ZROption>();
             if (!option || !option->IsSelected()) return false;
             for (int kind = 0; kind < 4; ++kind) {
                 if (sender->GetName() == kSortOptions[kind]) {
                     shelf.SortShelf(kind);
                     return true;
                 }
             }
             ZRControl* tabs = shelf.Find(kIdCategoryTabs);
             if (!tabs || sender->GetParent() != tabs) return false;
             if (MCBookShelf* books = shelf.Shelf()) books->SetCategory(sender->GetText());
             shelf.UpdateShelfInfo();
             return true;
         }},
        {UINOTIFY_RETURN,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             if (msg.sender->GetId() != kIdShelfFilterEdit) return false;
             shelf.ApplyShelfFilter();
             return true;
         }},
        {UINOTIFY_TEXTCHANGED,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             if (msg.sender->GetId() != kIdShelfFilterEdit) return false;
             shelf.OnShelfFilterChanged();
             return true;
         }},
        {kNotifySlugItemOpen,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             auto* row = msg.sender->As<MCBookSlugItem>();
             if (row) shelf.OpenBook(row->GetSiteID(), row->GetStoryID());
             return row != nullptr;
         }},
        {kNotifyShelfItemOpen,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             MCBookShelfItem* item = AsShelfItem(msg.sender);
             if (item) shelf.OnShelfItemOpen(item, false);
             return item != nullptr;
         }},
        {kNotifyShelfItemExport,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             MCBookShelfItem* item = AsShelfItem(msg.sender);
             if (item) shelf.OnShelfItemOpen(item, true);
             return item != nullptr;
         }},
        {kNotifyShelfItemDelete,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             MCBookShelfItem* item = AsShelfItem(msg.sender);
             if (!item) return false;
             const MCShelfBookRecord book = item->Record();  // the item may go
             shelf.DeleteBook(book.SiteID, book.StoryID);
             return true;
         }},
        {kNotifyShelfItemFocus,
         [](Feature& shelf, ZRNotifyMsg& msg) {
             shelf.SelectBook(AsShelfItem(msg.sender));
             return true;
         }},
        {kNotifyShelfItemBlur,
         [](Feature& shelf, ZRNotifyMsg&) {
             if (!shelf.bookMenuOpen_) shelf.SelectBook(nullptr);
             return true;
         }},
    };
    return handlers;
}

bool MCShelfFeature::Notify(ZRNotifyMsg& msg) {
    if (!msg.sender) return false;
    const auto& handlers = NotifyHandlers();
    const auto handler = handlers.find(msg.type);
    return handler != handlers.end() && handler->second(*this, msg);
}

bool MCShelfFeature::OnCommand(int id) {
    switch (id) {
        case kCmdOpenBook:
            if (!menuBook_.SiteID.empty()) OpenBook(menuBook_.SiteID, menuBook_.StoryID);
            return true;
        case kCmdExportBook:
            if (!menuBook_.SiteID.empty()) OpenExport(menuBook_.SiteID, menuBook_.StoryID);
            return true;
        case kCmdDeleteBook:
            DeleteBook(menuBook_.SiteID, menuBook_.StoryID);
            return true;
        case kCmdCategoryUp:
            MoveCategory(true);
            return true;
        case kCmdCategoryDown:
            MoveCategory(false);
            return true;
        case kCmdCategoryRemove:
            RemoveCategory();
            return true;
        case kCmdCategoryRename:
            RenameCategory();
            return true;
        default:
            if (id >= kCmdFirstCategory && id <= kCmdLastCategory) {
                MoveMenuBookToCategory(id - (kCmdFirstCategory - 1));
                return true;
            }
            return false;
    }
}

bool MCShelfFeature::OnMessage(std::uint32_t message) {
    switch (message) {
        case kMsgReloadShelf:
            ReloadBookShelf();
            return true;
        case kMsgReloadHistory:
            host_.ReloadHistoryList();
            ReloadRecentStrip();
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// Books
// ---------------------------------------------------------------------------
void MCShelfFeature::ReloadBookShelf() {
    records_.clear();
    MCBookDataBase::Instance().GetShelfBooks(records_);
    for (const MCShelfBookRecord& record : records_) {
        const bool known = std::any_of(ShelfBooks.begin(), ShelfBooks.end(), [&](const auto& book) {
            return book->GetSiteID() == record.SiteID && book->GetStoryID() == record.StoryID;
        });
        if (known) continue;
        auto book = std::make_unique<MCBook>();
        book->SetSink(&coverListener_);
        book->FillFromShelf(record);
        MCBook* added = book.get();
        ShelfBooks.push_back(std::move(book));
        const std::wstring cover = CoverFileOf(record.SiteID, record.StoryID);
        if (!cover.empty() && !FileExists(cover)) added->RequestCover();
    }
    if (MCBookShelf* shelf = Shelf()) shelf->SetBooks(records_);
    UpdateShelfInfo();
    host_.OnShelfLoaded(records_);
}

void MCShelfFeature::CoverListener::OnCover(MCBook* book, bool ok) {
    if (!ok) return;
    ui_.Post([siteId = book->GetSiteID(), storyId = book->GetStoryID()](MCShelfFeature& shelf) {
        shelf.OnShelfCover(siteId, storyId);
    });
}

void MCShelfFeature::OnShelfCover(const std::wstring& siteId, const std::wstring& storyId) {
    if (MCBookShelf* shelf = Shelf()) shelf->ReloadCover(siteId, storyId);
}

void MCShelfFeature::ReloadRecentStrip() {
    std::vector<MCHistoryBookRecord> books;
    MCBookDataBase::Instance().GetHistoryBooks(books);
    if (MCBookSlug* strip = Strip()) strip->SetBooks(books);
}

void MCShelfFeature::UpdateShelfInfo() {
    MCBookShelf* shelf = Shelf();
    if (ZRControl* count = Find(kIdShelfCount)) {
        std::wstring text;
        FormatString(text, L"您的书架共有 %d 本书", shelf ? shelf->GetBookCount() : 0);
        count->SetText(text);
    }
    // An empty shelf shows the way to the store and the search instead of
    // a blank board.
    if (ZRControl* empty = Find(kIdShelfEmpty)) {
        const bool none = !shelf || shelf->GetBookCount() == 0;
        empty->SetVisible(none);
        if (shelf) shelf->SetVisible(!none);
    }
}

void MCShelfFeature::SortShelf(int kind) {
    if (MCBookShelf* shelf = Shelf()) shelf->SortBooks(kind);
}

void MCShelfFeature::OpenBook(const std::wstring& siteId, const std::wstring& storyId,
                              const MCFoundBook* found) {
    if (siteId.empty() || storyId.empty()) return;
    std::wstring name, author;
    PrepareBookForReading(siteId, storyId, found, &name, &author);
    host_.ReloadHistoryList();
    if (MCBookSlug* strip = Strip()) strip->RefreshBook(siteId, storyId);
    if (MCBookShelf* shelf = Shelf()) shelf->RefreshBook(siteId, storyId);
    HandBookToReader(siteId, storyId, name, author);
}

void MCShelfFeature::OnShelfItemOpen(MCBookShelfItem* item, bool exportInstead) {
    const MCShelfBookRecord book = item->Record();
    if (item->GetDownState() == kDownFailed && Find(kIdSearchEdit)) {
        // A failed download: look for the book on the other sites.
        host_.SearchTitle(book.StoryName, true);
        return;
    }
    if (exportInstead) {
        OpenExport(book.SiteID, book.StoryID);
        return;
    }
    if (MCBookTipWnd* tip = bookTip_.Get()) p::ShowWindow(tip->GetHWND(), p::SW_HIDE);
    OpenBook(book.SiteID, book.StoryID);
}

void MCShelfFeature::ReportState(const MCBookSyncResult& result) {
    if (!result.reportState || result.newId.empty()) return;
    host_.ReportHistorySyncState(result.sent ? kHistorySyncStarted : kHistorySyncQueued,
                                 result.newId);
}

void MCShelfFeature::DeleteBook(const std::wstring& siteId, const std::wstring& storyId) {
    if (siteId.empty() || storyId.empty()) return;
    bool deleteFiles = false;
    if (!ConfirmDelete(MCBookDataBase::Instance().GetStoryName(siteId, storyId), &deleteFiles)) {
        return;
    }
    const MCBookSyncResult result = RemoveBookFromShelf(siteId, storyId, Sync());
    // The shelf and the history reload after this handler: the item that
    // asked may be the one that goes.
    p::PostMessage(host_.ShelfWindow(), kMsgReloadShelf, 0, 0);
    p::PostMessage(host_.ShelfWindow(), kMsgReloadHistory, 0, 0);
    ReportState(result);
    SelectBook(nullptr);
    if (deleteFiles) DeleteBookFolder(siteId, storyId);
}

void MCShelfFeature::MoveMenuBookToCategory(int index) {
    const std::vector<MCCategoryRecord> tabs = host_.CategoryTabs();
    if (index < 0 || index >= static_cast<int>(tabs.size()) || menuBook_.SiteID.empty()) return;
    const MCBookSyncResult result =
        MoveBookToCategory(menuBook_.SiteID, menuBook_.StoryID, tabs[index].CategoryName, Sync());
    ReloadBookShelf();
    host_.RebuildCategoryTabs();
    host_.ReloadHistoryList();
    SelectBook(nullptr);
    ReportState(result);
}

void MCShelfFeature::SelectBook(MCBookShelfItem* item) {
    if (item) {
        selectedSite_ = item->Record().SiteID;
        selectedStory_ = item->Record().StoryID;
    } else {
        selectedSite_.clear();
        selectedStory_.clear();
    }
    for (const int id : {kIdShelfOpen, kIdShelfExport, kIdShelfDelete}) {
        if (ZRControl* button = Find(id)) button->SetEnabled(item != nullptr);
    }
}

void MCShelfFeature::ShowBookCard(MCBookShelfItem* item) {
    const HWindow window = host_.ShelfWindow();
    MCBookTipWnd* card = bookTip_.Get();
    if (!card || p::GetFocus() != window) return;
    const MCShelfBookRecord& book = item->Record();
    card->ShowBookInfo(book.StoryName, book.StoryAuthor, book.SiteName, book.StateText,
                       book.StoryLastInfo);
    ZRRect client{};
    p::GetClientRect(window, &client);
    p::Point at = BookCardPosition(item->GetPos(), client.bottom);
    p::ClientToScreen(window, &at);
    p::SetWindowPos(card->GetHWND(), nullptr, at.x, at.y, 0, 0,
                    p::SWP_NOSIZE | p::SWP_NOZORDER | p::SWP_NOACTIVATE | p::SWP_SHOWWINDOW);
}

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------
void MCShelfFeature::OnContextMenu(ZRNotifyMsg& msg) {
    p::Point at{msg.mouseX, msg.mouseY};
    p::ClientToScreen(host_.ShelfWindow(), &at);
    if (MCBookShelfItem* item = AsShelfItem(msg.sender)) {
        // The book the menu acts on is the selected one, as a click makes it.
        menuBook_ = item->Record();
        SelectBook(item);
        ShowMenu("BookMenu", at.x, at.y);
        return;
    }
    if (msg.sender->GetText() == kShelfAllCategory) return;
    ZRControl* tabs = Find(kIdCategoryTabs);
    if (!tabs || msg.sender->GetParent() != tabs) return;
    menuCategory_ = msg.sender->GetText();
    ShowMenu("SortMenu", at.x, at.y);
}

void MCShelfFeature::ShowMenu(const char* name, int x, int y) {
    const bool bookMenu = std::string(name) == "BookMenu";
    std::function<void()> closed;
    if (bookMenu) {
        closed = [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) OnBookMenuClosed();
        };
    }
    auto* menu = new ClosingMenuWnd(host_.ShelfWindow(), std::move(closed));
    menu->Init(L"XML", nullptr, std::to_wstring(kShelfLayoutResource), name, 3, L"", x, y);
    if (!menu->GetHWND()) return;  // the menu deletes itself with its window
    if (bookMenu) {
        bookMenuOpen_ = true;
        ZRControl* move = menu->FindControlById(kIdBookMenuMove);
        auto* container = move ? move->As<ZRContainer>() : nullptr;
        std::vector<MCCategoryRecord> categories;
        MCBookDataBase::Instance().GetCategories(categories);
        if (container && categories.empty()) move->SetEnabled(false);
        int widest = 0;
        ZRMenuElement* last = nullptr;
        p::DeviceContext dc;
        for (std::size_t i = 0; container && i < categories.size(); ++i) {
            auto* element = new ZRMenuElement;
            element->SetId(static_cast<int>(kCmdFirstCategory + i));
            element->SetText(categories[i].CategoryName);
            element->SetAttribute(L"normaltextpadding", L"35,5,0,0");
            element->SetAttribute(L"normaltextcolor", L"#FF383838");
            element->SetAttribute(L"hottextcolor", L"#FFFEFFFF");
            element->SetAttribute(L"height", L"22");
            element->SetAttribute(L"hotbkcolor", L"#FF2B6CB0");
            element->SetAttribute(L"align", L"singleline");
            element->SetCommandWnd(host_.ShelfWindow());
            container->Add(element);
            widest = std::max(widest, p::DrawTextMeasure(host_.ShelfFonts(), L"", nullptr, dc,
                                                         categories[i].CategoryName)
                                          .Width());
            last = element;
        }
        if (last) last->SetFixedWidth(widest + 60);
    }
    menu->ShowWindow(true, true);
}

void MCShelfFeature::OnBookMenuClosed() {
    bookMenuOpen_ = false;
    ZRControl* focus = host_.ShelfFocus();
    if (AsShelfItem(focus)) return;  // another book was chosen meanwhile
    MCBookShelf* shelf = Shelf();
    MCBookShelfItem* item = shelf ? shelf->FindBook(menuBook_.SiteID, menuBook_.StoryID) : nullptr;
    if (!focus && item && item->IsVisible()) {
        // The book takes the focus back (its notification selects it); the
        // window's own focus is left where the user put it.
        host_.FocusShelfControl(item);
        if (host_.ShelfFocus() == item) return;
    }
    SelectBook(nullptr);
}

// ---------------------------------------------------------------------------
// Categories
// ---------------------------------------------------------------------------
void MCShelfFeature::AddCategory() {
    MCCategoryStore store(Sync());
    if (MCCategoryStore::Load().size() >= MCCategoryStore::kMaxCategories) {
        ShowNotice(CategoryResultMessage(MCCategoryResult::kTooMany), L"");
        return;
    }
    const MCCategoryResult result = store.Add(AskCategoryName(L"添加分类", L""));
    if (result == MCCategoryResult::kDone) host_.RebuildCategoryTabs();
    const std::wstring text = CategoryResultMessage(result);
    if (!text.empty()) ShowNotice(text, kCategoryCaption);
}

void MCShelfFeature::ShowCategoryManager() {
    if (RunCategoryManager()) {
        host_.RebuildCategoryTabs();
        ReloadBookShelf();
    }
}

int MCShelfFeature::MenuCategoryPosition() {
    const std::vector<MCCategoryRecord> tabs = host_.CategoryTabs();
    for (std::size_t i = 1; i < tabs.size(); ++i) {
        if (tabs[i].CategoryName == menuCategory_) return static_cast<int>(i);
    }
    return -1;
}

void MCShelfFeature::MoveCategory(bool up) {
    const int position = MenuCategoryPosition();
    if (position < 1) return;
    std::vector<MCCategoryRecord> tabs = host_.CategoryTabs();
    tabs.erase(tabs.begin());  // "全部"
    if (MCCategoryStore::Move(tabs, position - 1, up) == MCCategoryResult::kDone) {
        host_.RebuildCategoryTabs();
    }
}

void MCShelfFeature::RemoveCategory() {
    if (menuCategory_.empty()) return;
    MCCategoryStore store(Sync());
    const MCCategoryResult result = store.Remove(menuCategory_);
    if (result == MCCategoryResult::kDone) host_.RebuildCategoryTabs();
    const std::wstring text = CategoryResultMessage(result);
    if (!text.empty()) ShowNotice(text, kCategoryCaption);
}

void MCShelfFeature::RenameCategory() {
    if (menuCategory_.empty()) return;
    const std::wstring name = AskCategoryName(L"重命名分类名称", menuCategory_);
    MCCategoryStore store(Sync());
    std::vector<MCMovedBook> moved;
    const MCCategoryResult result = store.Rename(menuCategory_, name, &moved);
    if (result == MCCategoryResult::kDone) {
        for (const MCMovedBook& book : moved) {
            ReportState({book.book.ID, book.sent, true});
        }
        if (MCBookShelf* shelf = Shelf()) {
            if (shelf->GetSecondKey() == menuCategory_) shelf->SetCategory(TrimShelfText(name));
        }
        host_.RebuildCategoryTabs();
        ReloadBookShelf();
        host_.ReloadHistoryList();
    }
    const std::wstring text = CategoryResultMessage(result);
    if (!text.empty()) ShowNotice(text, kCategoryCaption);
}

// ---------------------------------------------------------------------------
// Filter
// ---------------------------------------------------------------------------
void MCShelfFeature::ApplyShelfFilter() {
    ZRControl* edit = Find(kIdShelfFilterEdit);
    if (!edit) return;
    const std::wstring text = TrimShelfText(edit->GetText());
    if (text.empty()) return;
    if (MCBookShelf* shelf = Shelf()) shelf->ApplyFilter(text);
}

void MCShelfFeature::OnShelfFilterChanged() {
    ZRControl* edit = Find(kIdShelfFilterEdit);
    if (!edit) return;
    const std::wstring text = TrimShelfText(edit->GetText());
    if (text == shelfFilter_) return;
    shelfFilter_ = text;
    if (text.empty()) {
        if (MCBookShelf* shelf = Shelf()) shelf->ApplyFilter(L"");
    }
}

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------
bool MCShelfFeature::ConfirmDelete(const std::wstring& bookName, bool* deleteFiles) {
    return ConfirmDeleteBook(host_.ShelfWindow(), bookName, deleteFiles);
}

void MCShelfFeature::ShowNotice(const std::wstring& text, const std::wstring& caption) {
    ShowMessageBox(host_.ShelfWindow(), caption, text, true);
}

std::wstring MCShelfFeature::AskCategoryName(const std::wstring& title,
                                             const std::wstring& initial) {
    return Korvane::AskCategoryName(host_.ShelfWindow(), title, initial);
}

bool MCShelfFeature::RunCategoryManager() {
    MCSortMgrDlg dialog(Sync(), [this](HistorySyncKind kind, const std::wstring& recordId) {
        host_.ReportHistorySyncState(kind, recordId);
    });
    if (!dialog.CreateOver(host_.ShelfWindow())) return false;
    dialog.ShowModal();
    return dialog.IsChanged();
}

void MCShelfFeature::OpenExport(const std::wstring& siteId, const std::wstring& storyId) {
    OpenExportWindow(storyId, siteId, host_.ShelfWindow());
}

}  // namespace Korvane
