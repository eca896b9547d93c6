// The reader program's one window: a toolbar with the book's title, the
// chapter pane and the reading view, built from the layout "TomelReader".
// It opens the book the main program handed over, answers the reading view
// as its owner, keeps its placement in "set.ini" [WindowExReader] and talks
// to the main program through the link.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/ZRDataShare.h"
#include "database/MCBookRecords.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/WindowLink.h"
#include "reader/MCReaderMessages.h"
#include "reader/sync/MCReaderSync.h"
#include "reader/view/ITomelReaderWeb.h"
#include "reader/view/ZRTomelReaderWeb.h"
#include "shared/link/MCSharedRing.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/core/ZRUiLink.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class MCUser;

// Set once from the command line ("-read", "-readlist", "-localread").
struct MCReaderModes {
    bool ReadMode = false;
    bool ReadListMode = false;
    bool LocalReadMode = false;
};
MCReaderModes& ReaderModes();

class ZRTomelReaderWnd : public ZRWindowImplBase,
                         public ITomelReaderWeb,
                         public IDialogBuilderCallback {
public:
    ZRTomelReaderWnd();
    ~ZRTomelReaderWnd() override;

    std::wstring GetWindowClassName() const override;
    std::uint32_t GetClassStyle() const override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    void OnFinalMessage(HWindow window) override;
    LResult OnDestroy(std::uint32_t, WParam, LParam, bool& handled) override;
    LResult OnCreate(std::uint32_t, WParam, LParam, bool& handled) override;
    LResult OnNcActivate(std::uint32_t, WParam wParam, LParam, bool& handled) override;
    LResult OnNcCalcSize(std::uint32_t, WParam, LParam, bool& handled) override;
    LResult OnNcPaint(std::uint32_t, WParam, LParam, bool& handled) override;
    LResult OnSize(std::uint32_t, WParam wParam, LParam, bool& handled) override;
    LResult OnMove(std::uint32_t, WParam, LParam, bool& handled) override;
    LResult OnClose(std::uint32_t, WParam, LParam, bool& handled) override;
    LResult OnSetFocus(std::uint32_t, WParam, LParam, bool& handled) override;
    LResult OnTimer(std::uint32_t, WParam wParam, LParam, bool& handled) override;
    LResult OnKeyDown(std::uint32_t, WParam wParam, LParam, bool& handled) override;
    void Notify(ZRNotifyMsg& msg) override;
    ZRControl* CreateControl(const std::wstring& tag) override;

    void RestoreWindowPos();
    void SaveWindowPos();
    void InitWindow();
    // Starts loading the chapter page when the hand-off names a chapter.
    void AskForReadingPageEarly();
    void ToggleFullScreen();
    void SetFullScreen(bool on);
    void OpenSharedBook();
    void OnCopyData(LParam lParam);
    void ShowPage(std::size_t index);
    // Selects the style combos and the theme options from the stored
    // reading settings (those the layout has).
    void SelectStyleControls();
    // Message 2054: the main program stored reading settings it downloaded.
    // Every style control, the font box too, takes the stored value again;
    // nothing goes back to the service.
    void ReloadStyleControls();
    // Refresh, or in local reading the choice of a local text file (a
    // cancelled choice closes the reader).
    void OpenLocalOrRefresh();
    // Shows a local text file in place of whatever the window showed: no
    // site, no chapters, the commands of local reading.
    void ShowLocalFile(const std::wstring& path);
    // A book handed over ends local reading: the window reads books of
    // sites again.
    void LeaveLocalReading();
    // The program's account record (loaded at creation and on 2051,
    // refreshed from the service when a user id is stored).
    static MCUser& TheUser();
    // A user id and a login key are known.
    bool IsSignedIn() const;
    // Searches the book again with the main program ("-search=" and the
    // book's name, taken from the database when the hand-off had none), then
    // closes the reader. Nothing without a name.
    void SearchAgain();
    // The product's error-report page in the browser, naming `pageUrl`.
    void OpenErrorReport(const std::wstring& pageUrl);

    // ---- ITomelReaderWeb
    void SetListMode(bool list) override;
    void OpenPage(const std::wstring& path) override;
    void SetTitle(const std::wstring& text) override;
    void PostOpenPath(const std::wstring& path) override;
    void OnLastChapter() override;
    void OpenLocalFile() override;
    void OnFirstChapter() override;
    void OnZoomChanged(float zoom) override;
    void ScrollChapterList() override;
    void SyncHistory(const std::wstring& kind, const std::wstring& bookId,
                     const std::wstring& siteId, const std::wstring& storyId) override;
    void SyncShelf(const std::wstring& kind, const std::wstring& bookId, const std::wstring& siteId,
                   const std::wstring& storyId) override;
    void SyncCategory(const std::wstring& kind, const std::wstring& unused,
                      const std::wstring& categoryName) override;
    void ReaderRefresh() override;
    void ShowMulu() override;
    void SelectChapter(const std::wstring& chapterId) override;
    void FillChapterList() override;
    void SearchEx(const std::wstring& keyword) override;
    void ChangeSource() override;
    void ReloadChapterList() override;
    void FullScreen() override { SetFullScreen(true); }
    void QuitFullScreen() override { SetFullScreen(false); }
    void EnableRefresh(bool on) override;
    // A list on screen, however it came: 继续阅读, 导出小说 and the order
    // buttons work, and these say the order the page tells.
    void OnListShown() override;
    void OnListOrder(bool reversed) override;
    // The export window of the book, from the reader's own layout.
    void ExportBook(const std::wstring& siteId, const std::wstring& storyId) override;

    // The reading view; null until the layout made it.
    ZRTomelReaderWeb* GetView() const { return view_; }
    // The book shown (site and story id), as the hand-off gives it.
    void SetBook(const std::wstring& siteId, const std::wstring& storyId);
    // The book's name and author as the hand-off gives them.
    void SetBookNames(const std::wstring& name, const std::wstring& author);
    // The name and author the book is searched again with (SearchAgain).
    void SetSearchNames(const std::wstring& name, const std::wstring& author);
    const std::wstring& GetSearchName() const { return searchName_; }
    // Whether the page may report reading history and shelf categories
    // (from the reader's settings).
    bool IsHistoryAllowed() const;
    bool IsCategoryAllowed() const;
    platform::Rect GetNormalRect() const { return NormalRect; }
    platform::Rect GetFullScreenRect() const { return fullScreenRect_; }
    bool IsFullScreen() const { return inFullScreen_; }
    // Shows or hides the chapter pane (ShowMulu switches it).
    void ShowChapterList(bool shown);
    // The layout is built and the window's first paint has run.
    bool IsInitialised() const { return initialised_; }

    // What the window asks of the desktop and the main program, replaceable.
    struct Hooks {
        // Asks a yes/no question (caption, text); the message box when empty.
        std::function<bool(const std::wstring&, const std::wstring&)> Ask;
        // Chooses a local text file; the desktop's chooser when empty.
        std::function<bool(std::wstring*)> ChooseFile;
        // Starts the main program with these arguments; the program beside
        // the reader when empty.
        std::function<bool(const std::vector<std::wstring>&)> StartMainProgram;
        // Called with each dialog once it is made, before it runs modal.
        std::function<void(ZRWindowImplBase&)> DialogShown;
        // Chooses a background picture starting in a folder; the desktop's
        // chooser when empty.
        std::function<bool(const std::wstring&, std::wstring*)> ChoosePicture;
        // The reading settings changed by a style control (sent to the
        // service or queued for the main program; set as the window starts
        // its sync).
        std::function<void()> UploadSettings;
    };
    Hooks& GetHooks() { return hooks_; }

    // Style controls: the font list arrives from a worker; choices reach the
    // page only once it has.
    bool IsStyleReady() const { return styleReady_; }
    void OnComboChosen(ZRNotifyMsg& msg);
    void OnColorOption(ZRNotifyMsg& msg);
    void FillFontCombo(std::vector<std::wstring> names);
    void ApplyWindowChrome();
    // The reader's dialogs: add to shelf (137), the custom theme (133).
    void ShowAddToShelf();
    void ShowCustomDialog();
    // The book's reviews on the account host; its page may ask to sign in.
    void ShowReviews();
    void BookGrade() override { ShowReviews(); }
    // The sign-in page of the account host; true when the user signed in.
    bool ShowLogin();
    // Deselects the scheme option when name is empty, then selects the first
    // scheme option whose user data is name (the window applies it).
    void SelectColorOption(const std::wstring& name);
    // The custom background colour last chosen.
    const std::wstring& GetBkColorText() const { return bkColorText_; }
    void SetBkColorText(const std::wstring& colour) { bkColorText_ = colour; }

private:
    class SyncLink;
    void StartSync();
    void StartFontThread();
    void Relayout();
    void AskForContents(const std::wstring& text, const std::wstring& caption);
    void ShowControl(int id, bool visible);
    void EnableControl(int id, bool enabled);
    // 反向排序 for a list in its order, 正向排序 for one turned round.
    void ShowListOrder(bool reversed);

    ZRTomelReaderWeb* view_ = nullptr;
    platform::Rect NormalRect;
    bool maximised_ = false;
    std::wstring bookName_, bookAuthor_, searchAuthor_, searchName_;
    ZRDataShare share_;
    std::vector<std::wstring> pageList_;
    std::wstring SiteID, StoryID;
    bool listMode_ = false;
    bool chapterListShown_ = false;
    bool inFullScreen_ = false;
    platform::Rect fullScreenRect_;
    bool initialised_ = false;
    Hooks hooks_;
    // Style controls: uploads only while uploadEnabled_.
    std::vector<std::wstring> fontNames_;
    bool styleReady_ = false;
    bool uploadEnabled_ = false;
    std::wstring bkColorText_;
    // The reader's changes on their way to the service (made at window
    // creation, gone with the window).
    std::unique_ptr<MCReaderSync> sync_;

    // What the main program lets the reader sync (message 2058); read when a
    // change is queued, on the UI thread as the message.
    bool categoryAllowed_ = false, historyAllowed_ = false;
    MCSharedRing ring_;
    std::shared_ptr<IReaderSyncHost> syncLink_;  // reports of sync_ to the main window
    platform::WindowLinkServer link_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread fontThread_;
    // Request threads hand the window paths to open, chapter lists to read
    // again and the refresh button's state by this road.
    ZRUiLink<ZRTomelReaderWnd> ui_{this};
};

}  // namespace Korvane
