// The bookshelf page of the main window: the shelf grid (114), the category
// tabs (113), the recent-reading strip (249), the shelf's toolbar, filter
// box and menus, the category manager, the book card and the pop-ups. The
// main window hands it its notifications, menu commands and messages; it
// reaches back only through IShelfHost.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shelf/IShelfSync.h"
#include "app/shelf/MCShelfActions.h"
#include "app/shelf/popups/MCBookTipWnd.h"
#include "app/shelf/popups/MCPopupHandle.h"
#include "app/shelf/popups/MCSyncTipWnd.h"
#include "app/shelf/popups/MCUpdateTipWnd.h"
#include "database/MCBookRecords.h"
#include "platform/gui/Render.h"
#include "shared/link/MCLinkNames.h"
#include "sites/MCBook.h"
#include "ui/core/ZRUIEvents.h"
#include "ui/core/ZRUiLink.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class MCBookShelf;
class MCBookShelfItem;
class MCBookSlug;
class ZRControl;
class ZROption;

// What the shelf needs of the main window.
class IShelfHost {
public:
    virtual HWindow ShelfWindow() = 0;
    // The window's controls by id or name; null when there is none.
    virtual ZRControl* ShelfControl(int id) = 0;
    virtual ZRControl* ShelfControl(const std::wstring& name) = 0;
    virtual void InvalidateShelf() = 0;
    // The window's fonts, to measure text as its controls draw it.
    virtual platform::IFontSource& ShelfFonts() = 0;
    // The control with the keyboard focus (null when none has it), and
    // giving it to a control without focusing the window itself.
    virtual ZRControl* ShelfFocus() = 0;
    virtual void FocusShelfControl(ZRControl* control) = 0;
    // The category tabs anew from the database ("全部" first); the shelf's
    // category stays selected.
    virtual void RebuildCategoryTabs() = 0;
    // The categories of the tabs, "全部" first.
    virtual std::vector<MCCategoryRecord> CategoryTabs() = 0;
    // The search box takes the book's name and a title search starts.
    virtual void SearchTitle(const std::wstring& title, bool exact) = 0;
    // The main window comes up on its store page, or its shelf page.
    virtual void ShowStorePage() = 0;
    virtual void ShowShelfPage() = 0;
    // The history list reloads (with the strip, which the shelf reloads).
    virtual void ReloadHistoryList() {}
    // The shelf's books were reloaded: the download manager follows them.
    virtual void OnShelfLoaded(const std::vector<MCShelfBookRecord>&) {}
    // A shelf book's history record changed its sync state; the history
    // page shows it after the handler that changed it.
    virtual void ReportHistorySyncState(HistorySyncKind, const std::wstring&) {}

protected:
    ~IShelfHost() = default;
};

// Controls of the shelf page.
enum ShelfControlId : int {
    kIdShelfAddCategory = 110,
    kIdShelfCategoryStore = 115,  // "新增书籍": the store's category list
    kIdShelfLocalRead = 116,      // "导入本地书籍": a text file in the reader
    kIdShelfOpen = 118,
    kIdShelfExport = 119,
    kIdShelfDelete = 121,
    kIdShelfFilterEdit = 122,
    kIdShelfFilterButton = 123,
    kIdShelfCategoryManager = 137,
    kIdShelfCount = 151,
    kIdShelfEmpty = 152,   // the empty-shelf panel
    kIdStripToggle = 248,  // opens and closes the recent-reading panel
    kIdStripPanel = 252,   // the panel with the strip, shown while open
    kIdStripClosed = 253,  // stays hidden
};

// "BookMenu"'s element that opens the categories to move the book to.
constexpr int kIdBookMenuMove = 103;

// Menu commands of "SortMenu" and "BookMenu".
enum ShelfMenuCommand : int {
    kCmdOpenBook = 100,
    kCmdExportBook = 102,
    kCmdDeleteBook = 104,
    kCmdCategoryUp = 106,
    kCmdCategoryDown = 107,
    kCmdCategoryRemove = 108,
    kCmdCategoryRename = 109,
    kCmdFirstCategory = 117,
    kCmdLastCategory = 999,
};

class MCShelfFeature : public IUpdateTip {
public:
    // The command ids of the two menus, as ranges first..last.
    static constexpr std::pair<int, int> kCommandRanges[] = {
        {kCmdOpenBook, kCmdOpenBook},          {kCmdExportBook, kCmdExportBook},
        {kCmdDeleteBook, kCmdDeleteBook},      {kCmdCategoryUp, kCmdCategoryRename},
        {kCmdFirstCategory, kCmdLastCategory},
    };

    explicit MCShelfFeature(IShelfHost& host);
    virtual ~MCShelfFeature();

    // The service's sync; null: nothing is sent or queued.
    void SetSync(IShelfSync* sync);

    // Start: the book card, the sync tip and the update pop-up.
    void Start();
    // Close: the pop-ups go. Pop-ups are held by their windows' handles: a
    // pop-up whose window went already (destroyed with the main window
    // without these steps) is left alone.
    void Close();
    // The book card and the sync tip hide (the main window lost the focus,
    // or the wheel turned over it).
    void HideTips();
    // Message 2036: with "UpdateStoryTip" set, the update pop-up shows the
    // first book of the check, sliding in unless it shows already.
    void ShowNewChapters();

    // The notifications of the main window; true when handled here.
    bool Notify(ZRNotifyMsg& msg);
    // A menu command (WM_COMMAND id); true when it was the shelf's.
    bool OnCommand(int id);
    // Messages 2036, 2044 and 2045; true when handled.
    bool OnMessage(std::uint32_t message);

    // The shelf's books from the database. A book seen for the first time
    // gets its book object (ShelfBooks), which fetches its cover when the
    // book's folder has none (as for books that came with the account).
    void ReloadBookShelf();
    // The book objects of the shelf's books, made by ReloadBookShelf; kept
    // until the close, also for books no longer on the shelf.
    std::size_t ShelfBookCount() const { return ShelfBooks.size(); }
    void ReloadRecentStrip();
    void OpenBook(const std::wstring& siteId, const std::wstring& storyId,
                  const MCFoundBook* found = nullptr);
    void DeleteBook(const std::wstring& siteId, const std::wstring& storyId);
    void MoveMenuBookToCategory(int index);
    void AddCategory();
    void ShowCategoryManager();
    void MoveCategory(bool up);
    void RemoveCategory();
    void RenameCategory();
    void ApplyShelfFilter();
    void OnShelfFilterChanged();
    void SortShelf(int kind);
    // Button 115: the store page with its category list.
    void ShowCategoryStore();
    // Button 248: the panel of the recent-reading strip opens or closes;
    // the button shows the other way. Open at start.
    void SetStripOpen(bool open);
    bool IsStripOpen() const { return StripOpen; }

    MCBookShelf* Shelf() const;
    MCBookSlug* Strip() const;
    MCUpdateTipWnd* UpdateTip() const { return updateTip_.Get(); }
    MCBookTipWnd* BookTip() const { return bookTip_.Get(); }
    MCSyncTipWnd* SyncTip() const { return syncTip_.Get(); }
    const std::vector<MCShelfBookRecord>& ShelfRecords() const { return records_; }
    // The book or category tab a menu was opened on (kept by value: the
    // shelf may reload while the menu is open).
    void SetMenuBook(const MCShelfBookRecord& book) { menuBook_ = book; }
    void SetMenuCategory(const std::wstring& name) { menuCategory_ = name; }
    const std::wstring& SelectedSiteId() const { return selectedSite_; }

    // IUpdateTip: "查看书架" of the update pop-up.
    void ShowShelf(MCUpdateTipWnd* tip, const std::wstring& siteId,
                   const std::wstring& storyId) override;

protected:
    // The questions and messages, over the main window.
    virtual bool ConfirmDelete(const std::wstring& bookName, bool* deleteFiles);
    virtual void ShowNotice(const std::wstring& text, const std::wstring& caption);
    virtual std::wstring AskCategoryName(const std::wstring& title, const std::wstring& initial);
    // The category manager, modal; true when it changed something.
    virtual bool RunCategoryManager();
    // The book's export window, opened or brought up.
    virtual void OpenExport(const std::wstring& siteId, const std::wstring& storyId);
    // The menus at a screen point.
    virtual void ShowMenu(const char* name, int x, int y);
    // Button 116: the reader opens a text file the user picks.
    virtual void StartLocalReading();

    // "BookMenu" went away (a command chosen or the menu dismissed): the
    // book it was opened on stays the selected one, unless the user has put
    // the focus elsewhere meanwhile.
    void OnBookMenuClosed();

private:
    // A notification's handler; true when it was the shelf's.
    using NotifyHandler = bool (*)(MCShelfFeature& shelf, ZRNotifyMsg& msg);
    // The handlers by notification type.
    static const std::map<int, NotifyHandler>& NotifyHandlers();
    // The clicks of the shelf's controls by control id.
    static const std::map<int, NotifyHandler>& ClickHandlers();
    bool OnClick(ZRNotifyMsg& msg);
    ZRControl* Find(int id) const;
    IShelfSync& Sync();
    void ReportState(const MCBookSyncResult& result);
    void SelectBook(MCBookShelfItem* item);
    void ShowBookCard(MCBookShelfItem* item);
    void OnContextMenu(ZRNotifyMsg& msg);
    void OnShelfItemOpen(MCBookShelfItem* item, bool exportInstead);
    void UpdateShelfInfo();
    int MenuCategoryPosition();
    // A shelf book's cover arrived in its folder: its item draws it.
    void OnShelfCover(const std::wstring& siteId, const std::wstring& storyId);

    // The listener of the shelf's book objects, on their request threads:
    // a cover that arrived reaches the shelf on the UI thread.
    class CoverListener : public IBook {
    public:
        explicit CoverListener(MCShelfFeature* shelf) : ui_(shelf) {}
        void OnScore(MCBook*, bool) override {}
        void OnInfo(MCBook*, bool) override {}
        void OnCover(MCBook* book, bool ok) override;
        void OnChapterList(MCBook*, MCChapterListOutcome) override {}
        void OnChaptersDone(MCBook*, bool) override {}
        void OnChapterProgress(MCBook*, int32_t, int32_t) override {}
        void DropQueued() { ui_.DropQueued(); }

    private:
        ZRUiLink<MCShelfFeature> ui_;
    };

    IShelfHost& host_;
    MCNoShelfSync noSync_;
    IShelfSync* sync_ = nullptr;
    std::vector<MCShelfBookRecord> records_;
    MCPopupHandle<MCBookTipWnd> bookTip_;
    MCPopupHandle<MCSyncTipWnd> syncTip_;
    MCPopupHandle<MCUpdateTipWnd> updateTip_;
    MCShelfBookRecord menuBook_;
    // While "BookMenu" is open it has the keyboard: the book loses the
    // focus to it, not its selection.
    bool bookMenuOpen_ = false;
    // Lets a menu that outlives this object know it is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::wstring menuCategory_;
    std::wstring selectedSite_;
    std::wstring selectedStory_;
    std::wstring shelfFilter_;
    bool StripOpen = true;
    // Before the books, which report to it until they go.
    CoverListener coverListener_{this};
    std::vector<std::unique_ptr<MCBook>> ShelfBooks;
};

}  // namespace Korvane
