// The main window of the main program (window class "TBookForm"), built from
// the window "Tomel" of the program's layout resource 129. It is the frame
// (caption buttons, size and placement, the main tabs' pages, closing into
// the tray or for good) and the host of its features: it is published to
// the reader under its class and answers the reader's own messages, and
// hands the features (MCMainFeature) the messages, timers, notifications
// and steps they took. Until a feature takes one, that step of the window's
// start and close does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/ZRDialogBuilderCallbackEx.h"
#include "base/ZRLock.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"
#include "shared/link/MCSharedRing.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class MCStaticDomainFetch;

class ZRTomelWnd : public ZRWindowImplBase {
public:
    static constexpr unsigned kLayoutResource = kMainLayoutResource;
    static constexpr const char* kLayoutWindow = "Tomel";
    static constexpr unsigned kLogoResource = 172;

    ZRTomelWnd();
    ~ZRTomelWnd() override;

    std::wstring GetWindowClassName() const override;
    std::uint32_t GetClassStyle() const override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    void OnFinalMessage(HWindow window) override;
    void Notify(ZRNotifyMsg& msg) override;

    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnDestroy(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcActivate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcCalcSize(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcPaint(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnSysCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnSize(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnMove(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnClose(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnKillFocus(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnTimer(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // The program's main window ends the program's requests when it closes.
    void SetEndsProgramRequests(bool on) { endsProgramRequests_ = on; }

    // "退出" of the tray and the main menu: the window closes for good, also
    // when closing would otherwise only hide it into the tray.
    void RequestExit();

    // The window's features. Attach them before the window is created.
    MCFeatureHost& Features() { return features_; }

    // Start-up's "-search" keyword, searched for once the layout is ready.
    void SetStartSearch(const std::wstring& keyword) { startSearch_ = keyword; }
    // The service's static page address (empty: the service gave none); the
    // features hear of it (MCMainStep::StaticDomainKnown).
    void SetStaticDomain(const std::wstring& address);
    // Asks the service for the static page address on a request thread; the
    // answer arrives later through SetStaticDomain, on the UI thread.
    void RequestStaticDomain();
    const std::wstring& GetStaticDomain() const { return StaticDomain; }
    // Asked for and not yet answered.
    bool IsStaticDomainPending() const { return staticDomainPending_; }

    // The search feature's search for a book's name: it goes into the search
    // box and is searched for as a title. Nothing happens without the feature.
    void SearchTitle(const std::wstring& title, bool exact) { features_.SearchTitle(title, exact); }
    // The search feature's way back from the result page to the store's.
    void BackToSearchIndex() { features_.BackToSearchIndex(); }
    // Message 2046's work, the shelf feature's: the category tabs are built
    // again.
    void RebuildCategoryTabs() { features_.Dispatch(kMsgRebuildCategories, 0, 0); }

    bool IsLayoutBuilt() const { return layoutBuilt_; }
    bool IsMaximizedState() const { return IsMaximized != 0; }
    platform::Rect GetNormalRect() const { return NormalRect; }

    // The last history sync state the features took (the reader's 2026, or
    // this program's own through the host).
    const std::wstring& GetLastHistorySyncId() const { return features_.LastHistorySyncId(); }
    int GetLastHistorySyncState() const { return features_.LastHistorySyncState(); }

    // The bookshelf reloads its books (first paint, 2036, 2044).
    void ReloadShelf() { features_.Run(MCMainStep::ShelfReload); }
    // The history list and the recent-reading strip reload (first paint,
    // 2045, 2053).
    void ReloadHistory() { features_.Run(MCMainStep::HistoryReload); }
    // The page of the selected main tab shows, the others and the search
    // result page hide.
    void ShowCurrentPage();

private:
    // The layout's initialisation, at the window's first paint.
    void OnWindowInit();
    void InitWindow();
    // A feature shows the tray icon: only then does closing hide the window
    // into the tray, else the program could not be reached again.
    bool HasTrayIcon() const { return features_.Ask(MCMainQuestion::TrayIconShown); }
    // The download manager or a feature has a book downloading.
    bool IsDownloadRunning() const;
    // The quit-while-downloading question; true to quit, with the choice
    // of not asking again.
    bool AskQuitWhileDownloading(bool* remember);
    LResult OnCopyData(WParam wParam, LParam lParam);
    void ShowHistoryPage();
    void RestoreFromReader();
    void AnswerListRequest();
    void OnClick(ZRNotifyMsg& msg);

    std::wstring StaticDomain;
    std::unique_ptr<MCStaticDomainFetch> staticDomainFetch_;
    bool staticDomainPending_ = false;
    platform::Rect NormalRect;
    std::uint8_t IsMaximized = 0;
    std::uint8_t ExitRequested = 0;

    ZRLock WindowLock;  // the ring view
    MCSharedRing ring_;

    ZRDialogBuilderCallbackEx builderCallback_;
    platform::WindowLinkServer link_;
    bool layoutBuilt_ = false;
    bool endsProgramRequests_ = false;
    std::wstring startSearch_;

    // Last: the features go before anything they may use.
    MCFeatureHost features_{*this, PaintManager()};
};

}  // namespace Korvane
