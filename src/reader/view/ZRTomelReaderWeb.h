// The reading view: a web browser control that shows one book of the reader
// program. Chapters come from the chapter cache or are downloaded by the
// view's own fetcher; the chapter page ("content.html"), the contents page
// ("list2.html") and the loading page of the model folder are filled by
// calling their page functions with texts. Pages reach the view through
// window.external (the bridge), which answers only those three pages.
//
// Its parts: ReadingViewState (the book and chapter shown, the modes and the
// scroll place), ReadingViewBridge (window.external and the texts the pages
// receive), ChapterFetcher (its chapter fetch and the fetcher's reports),
// ReadingViewInput (the browser window's keys, zoom and automatic
// scrolling), LocalTextPage (a local text file's page and place) and
// ReadingPositionQueue (the positions it stores).
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "reader/ZRBookPreLoadReader.h"
#include "reader/bridge/ReadingViewBridge.h"
#include "reader/fetch/ChapterFetcher.h"
#include "reader/view/ITomelReaderWeb.h"
#include "reader/view/LocalTextPage.h"
#include "reader/view/ReadingPositionQueue.h"
#include "reader/view/ReadingViewInput.h"
#include "reader/view/ReadingViewState.h"
#include "sites/ZRStoryReader.h"
#include "ui/core/ZRWindowWnd.h"
#include "ui/hosting/ZREngineRecovery.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane {

class ZRTomelReaderWeb : public ZRWebBrowser, public IZRExternal {
public:
    static constexpr int kClassId = UICLASS_TOMELREADERWEB;

    ZRTomelReaderWeb();
    ~ZRTomelReaderWeb() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override;
    void OnTimer(ZREventMsg& event) override;
    void OnBeforeNavigate2(ZRBrowserFrame frame, const std::wstring& url, long flags,
                           const std::wstring& targetFrame, bool& cancel) override;
    // The page engine ended: the page shown opens again, a chapter or a
    // local file at its place; when the engine ends again soon after
    // (ZREngineRecovery), the error page says the page could not be shown
    // and 刷新 opens it again (ZRTomelReaderWebEngine.cpp).
    void OnEngineEnded(platform::EngineEnd reason) override;

    // ---- window.external
    bool GetIdOfName(const std::wstring& name, int* id) override;
    std::int32_t Invoke(int id, std::uint16_t flags, const std::vector<ZRScriptValue>& arguments,
                        ZRScriptValue* result) override;
    // The page shown is one of ours that may use the bridge.
    bool IsOwnPage() const;
    // The chapter page ("content.html") is shown.
    bool ShowsChapterPage() const;
    // The page shown is the page file at `path` (its query and fragment
    // aside); false for an empty path.
    bool ShowsPageFile(const std::wstring& path) const;
    // The address of the page shown (the browser's copy).
    virtual std::wstring Location() const;

    // ---- operations
    void OpenBook(const std::wstring& siteId, const std::wstring& storyId);
    void StartRead(const std::wstring& siteId, const std::wstring& storyId);
    void GoToRead();
    void OpenChapter(const std::wstring& siteId, const std::wstring& storyId,
                     const std::wstring& chapterId);
    void PreviousChapter();
    void NextChapter();
    void ShowChapterList();
    void Refresh();
    void OpenPath(const std::wstring& path);
    void NavigateNow(const std::wstring& path);
    void OnDocumentReady();
    bool HasNextChapter() const;
    void SetBook(const std::wstring& siteId, const std::wstring& storyId);
    void ShowLoading();
    void ShowLoadingPage();
    void LoadReadingPosition();
    // Stores the current chapter with the page's last known scroll position
    // (after the positions still queued).
    void SaveReadingPosition();
    // Stores the positions queued when chapters opened. A chapter goes on
    // screen first; its position, read mark and history change follow a
    // moment later, or before anything reads or stores a position.
    void FlushReadingPosition();
    // The reader closes: the chapter on screen is stored where it is.
    void SavePositionOnClose();
    // Retires the fetcher's request and lets go of its chapter file.
    void StopDownload();
    // Stops every request and worker of the view and waits for them. The
    // owner calls it before the view is destroyed: a request thread must not
    // be calling into the view while its destructor runs.
    void Shutdown();

    // ---- reading settings: stored, then told to the chapter page
    void SetSpeed(const std::wstring& value);
    void SetScrollPageWaitTime(const std::wstring& value);
    void SetFontSize(const std::wstring& value);
    void SetFontName(const std::wstring& value);
    void SetColorType(const std::wstring& value);
    void SetBkColor(const std::wstring& value);
    void SetBkImage(const std::wstring& value);
    void SetFontColor(const std::wstring& value);
    void SetRowSpace(const std::wstring& value);
    void SetContentWidth(const std::wstring& value);
    void SetMuluShow(const std::wstring& value);
    void Sort();

    // ---- keys, zoom and automatic scrolling (ReadingViewInput)
    // Puts the view's procedure in front of the browser window's.
    bool SubclassBrowserWindow(platform::HWindow window);
    // The browser window's procedure while it is subclassed: the reader's
    // keys, then the window's own procedure.
    static LResult BrowserWindowProc(platform::HWindow hwnd, std::uint32_t message, WParam wParam,
                                     LParam lParam);
    // The page's zoom step (kMinZoom..kMaxZoom; 0 is 100 %).
    int GetZoom() const;
    void SetZoom(int zoom);
    // The chapter page scrolls by itself.
    bool IsAutoScroll() const;

    // ---- local files
    void ReadLocalFile(const std::wstring& path);
    void BuildLocalPage();
    // Writes the page as "Content_Local.html" into the folder; the path, or
    // empty when the file cannot be written.
    static std::wstring WriteLocalPage(const std::wstring& folder, const std::wstring& page);
    // The reading settings handed to the local page's functions.
    void ApplyLocalSettings();
    void OnDocumentComplete(ZRBrowserFrame frame, const std::wstring& url) override;

    // The chapter page is being loaded (asked for, not yet ready): a chapter
    // opened meanwhile waits for it, and the page is not asked for again.
    bool ContentPageLoading() const;

    // Calls a page function; `texts` in the order the page receives them.
    void CallPage(const std::wstring& name, std::vector<std::wstring> texts);
    // The reading settings as one JSON object (the chapter page's first read).
    std::wstring ReadingSettingsJson() const;
    // The arguments of the page's readbook as a JSON array when the chapter
    // page may take the chapter's texts at once (they are read and no
    // loading message is due); empty otherwise.
    std::wstring ChapterForPageJson() const;

    // ---- owner
    // The owner told of what the view does; none when null.
    void SetOwner(ITomelReaderWeb* owner);
    // The window to which the page's Esc and F11 are handed; none when null.
    void SetOwnerWindow(ZRWindowWnd* window);
    // Pages other than ours whose bridge calls the view answers (the account
    // pages of a dialog's view); none when empty.
    void SetTrustsPage(std::function<bool(const std::wstring&)> trusts);
    // The path last asked for, and whether the browser is still going there.
    const std::wstring& GetNavigatedPath() const;
    bool IsNavigating() const;
    // The browser window's procedure is behind the view's.
    bool IsBrowserWindowSubclassed() const;
    ITomelReaderWeb* GetOwner() const;

    // ---- the book and chapter shown
    ZRStoryReader& GetStoryReader();
    // What the fetcher reports to (on the UI thread, through its relay).
    IStoryReader& GetStoryReaderOwner();
    // The chapter preloader, started from the current chapter whenever a
    // chapter goes on screen: by the owner when it shows a page, by the view
    // when the chapter page already shown takes the chapter.
    ZRBookPreLoadReader& GetPreLoader();
    // Starts it for the book and chapter shown; nothing for a local file.
    void StartPreloader();
    // The open book's chapters, in database order.
    const std::vector<MCChapterRecord>& GetChapters() const;
    // The owner reloads them (the book's contents were downloaded again).
    void SetChapters(std::vector<MCChapterRecord> chapters);
    // Every chapter opened in the view (and in the main program, which
    // hands its own over), in order, repeats kept.
    const std::vector<std::wstring>& GetOpenedChapterIDs() const;
    void AddOpenedChapterID(const std::wstring& chapterId);
    const std::wstring& GetBookSiteName() const;
    const std::wstring& GetSiteID() const;
    const std::wstring& GetStoryID() const;
    // Name and author of the book, written by the owner before it opens one.
    void SetStoryTexts(const std::wstring& name, const std::wstring& author);
    // The current chapter; empty while the contents are shown. Setting it
    // opens nothing: the neighbours, the keys and the chapter list go from it.
    const std::wstring& GetChapterID() const;
    void SetChapterID(const std::wstring& chapterId);
    // The current chapter's web address as the fetcher gives it (what the
    // page's SiteURL answers).
    const std::wstring& GetChapterUrl() const;
    void SetChapterUrl(const std::wstring& url);
    // The chapter's name and text as the chapter page receives them.
    const std::wstring& GetPageChapterName() const;
    const std::wstring& GetPageContent() const;

    // ---- modes, written by the owner
    // A local text file is shown instead of a book.
    bool IsLocalFileMode() const;
    void SetLocalFileMode(bool on);
    // The contents are shown (the owner's SetListMode writes it).
    bool IsListMode() const;
    void SetListMode(bool list);
    // A chapter opened takes a complete cached page instead of downloading.
    void SetPreferCache(bool prefer);

    // ---- the page's scroll place
    // The page's vertical scroll position as last read, in pixels (never
    // negative); a stored position takes it.
    int GetVScroll() const;
    void SetVScroll(int pixels);
    // The stored place is restored when the next page is ready.
    bool IsRestoringScroll() const;
    void SetRestoreScroll(bool restore);
    // The chapter page shows the loading message.
    bool IsLoadingShown() const;

private:
    bool Shows(const wchar_t* page) const;
    // Scrolls the page to the stored place when one waits to be restored.
    void RestorePlace();
    void CallListReadbook();
    void NoteBookTexts();
    void PollScroll();
    // A book is opened: a local file shown until now keeps its place and
    // the view reads books again.
    void LeaveLocalFile();
    // After the page engine ended: the page asked for last, loaded again.
    void ReloadAfterEngineEnd();
    void ShowEngineErrorPage();

    // The chapter fetch: its fetcher, the fetcher's relay and what the view
    // keeps of it.
    ChapterFetcher fetcher_{*this};
    ZRBookPreLoadReader preLoader_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ReadingViewState state_;
    ReadingViewBridge bridge_{*this};
    ReadingPositionQueue positions_;
    ReadingViewInput input_{*this};
    // A local file read in place of a chapter, and the page that shows it.
    LocalTextPage local_;
    ITomelReaderWeb* Owner = nullptr;
    std::wstring NavigatedPath;
    bool Navigating = false;
    bool contentLoading_ = false;  // see ContentPageLoading
    ZREngineRecovery recovery_;
};

}  // namespace Korvane
