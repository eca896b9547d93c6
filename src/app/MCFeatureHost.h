// What the main window offers its features, and how it hands over to them.
//
// A feature takes, in its Attach:
// - messages (a private number of the window's table in MCMessages.h, or a
//   window message such as WM_HOTKEY): its handler's result answers the
//   message, or, when it gives none, the message goes on to the base router;
// - timers of the window, by id;
// - menu commands (WM_COMMAND), by a range of command ids;
// - clicks of controls, by name, and every other notification;
// - steps of the window's start and close (MCMainStep), run in the order the
//   features were attached;
// - questions the window asks before it closes (MCMainQuestion).
// Features reach the window only through the host: its handle, its
// controls (typed look-ups), its fonts and keyboard focus, its page switch
// and its exit; the search feature offers the search to the others through
// it (IMainSearch). The host holds the window's paint manager: no feature
// sees it whole.
// A message number, timer id, command id or control name has one owner: taking one that
// is taken already, or that the window answers itself, throws
// std::logic_error naming it, so a clash shows at the first start of any
// test that attaches the features.
//
//     class MCTrayFeature : public MCMainFeature {
//         void Attach(MCFeatureHost& host) override {
//             host_ = &host;
//             host.OnMessage(kMsgTrayIcon, [this](WParam, LParam mouse) {
//                 OnTrayMouse(mouse);
//                 return std::optional<LResult>(0);
//             });
//             host.Answers(MCMainQuestion::TrayIconShown, [this] { return shown_; });
//             host.OnStep(MCMainStep::RequestsEnded, [this] { RemoveIcon(); });
//         }
//     };
//
// Everything here runs on the UI thread, but PostHistorySyncState.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/MCMainFeature.h"
#include "platform/gui/Window.h"
#include "shared/link/MCLinkNames.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRUIEvents.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class ZRTomelWnd;

// Steps of the window's life a feature may join.
enum class MCMainStep {
    // WM_CREATE: the layout is built and the program's folders made; the
    // window is not shown yet.
    Created,
    // The first paint: the controls are laid out and the shelf and history
    // reloads have run; the current page is not chosen yet.
    LayoutReady,
    // The end of the first paint: the current page shows and a start-up
    // search has begun.
    Started,
    // The bookshelf reloads its books (first paint, 2036, 2044).
    ShelfReload,
    // The history list and the recent-reading strip reload (first paint,
    // 2045, 2053).
    HistoryReload,
    // Message 2036: the newest-chapter tip, before the shelf reloads.
    NewChaptersTip,
    // The shelf update check starts (the window's periodic timer runs it).
    ShelfCheck,
    // The window lost the keyboard focus or the wheel turned over it: the
    // book card and the sync tip hide, so that neither stays over what the
    // wheel scrolled under it.
    HideTips,
    // A search starts for a keyword (the result page shows, the engine is
    // not yet asked).
    SearchStarted,
    // The service's static page address is known (StaticDomain; empty when
    // the service gave none).
    StaticDomainKnown,
    // The window closes for good (no tray, no question kept it) and is still
    // shown: what runs stops here, before the program's requests end.
    Closing,
    // The window is hidden and its placement saved; the requests still run.
    Hidden,
    // The program's requests have ended (the main window's close ends them):
    // nothing calls a feature from a request thread any more.
    RequestsEnded,
};

// Questions the window asks its features; true when any feature says so.
enum class MCMainQuestion {
    // The tray icon is shown: only then does closing hide the window into
    // the tray, else the program could not be reached again.
    TrayIconShown,
    // A book is downloading.
    DownloadRunning,
};

// The main window's search, which the search feature offers the window and
// the other features.
class IMainSearch {
public:
    virtual ~IMainSearch() = default;
    // Puts the keyword into the search box and starts a search of the kind
    // the box is set to (the user's own search).
    virtual void StartSearch(const std::wstring& keyword, bool exact) = 0;
    // A search for a book by its name (a page's search, a name handed over
    // or clicked): the search kind goes back to the title first.
    virtual void SearchTitle(const std::wstring& title, bool exact) = 0;
    // The keyword of the last search started (empty before the first).
    virtual const std::wstring& GetLastSearch() const = 0;
    // Leaves the result page for the store's page; the search stops.
    virtual void BackToSearchIndex() = 0;
};

class MCFeatureHost {
public:
    // The result answers the message; none sends it on to the base router.
    using MessageHandler =
        std::function<std::optional<platform::LResult>(platform::WParam, platform::LParam)>;
    using NotifyHandler = std::function<void(ZRNotifyMsg&)>;
    // A menu command: the id is the low word of WM_COMMAND's wParam.
    using CommandHandler = std::function<void(int id)>;
    using StepHandler = std::function<void()>;
    using Answer = std::function<bool()>;
    // The quit-while-downloading question: true to quit; *remember takes the
    // choice of not asking again.
    using QuitQuestion = std::function<bool(bool* remember)>;
    // A history sync state taken (the reader's 2026 or the program's own):
    // the history record and its state, 2 (started), 3 (queued) or 1 (done).
    using HistorySyncHandler = std::function<void(const std::wstring& recordId, int state)>;

    // The window hands over its own paint manager: the host reaches the
    // window's controls for its features, which never see it whole.
    MCFeatureHost(ZRTomelWnd& window, ZRPaintManager& paintManager);
    ~MCFeatureHost();
    MCFeatureHost(const MCFeatureHost&) = delete;
    MCFeatureHost& operator=(const MCFeatureHost&) = delete;

    // Takes the feature and calls its Attach.
    MCMainFeature& Add(std::unique_ptr<MCMainFeature> feature);
    template <class Feature, class... Args>
    Feature& Add(Args&&... args) {
        return static_cast<Feature&>(Add(std::make_unique<Feature>(std::forward<Args>(args)...)));
    }

    // ---- What a feature takes (in its Attach).
    void OnMessage(std::uint32_t message, MessageHandler handler);
    void OnTimer(std::uintptr_t timer, StepHandler handler);
    // The commands first..last (inclusive). WM_COMMAND itself belongs to the
    // host: it is not a message a feature takes.
    void OnCommands(int first, int last, CommandHandler handler);
    void OnClick(const std::wstring& controlName, NotifyHandler handler);
    // Every notification, after the window has seen it.
    void OnNotify(NotifyHandler handler);
    void OnStep(MCMainStep step, StepHandler handler);
    void Answers(MCMainQuestion question, Answer answer);
    // One feature asks the quit-while-downloading question; without one the
    // window asks it with its own tip dialog.
    void AsksQuitWhileDownloading(QuitQuestion question);
    void OnHistorySyncState(HistorySyncHandler handler);
    // The search feature offers the search (one may).
    void ProvidesSearch(IMainSearch& search);

    // ---- The window, as its features reach it.
    platform::HWindow Handle() const;
    ZRControl* FindControlById(int id) const { return paintManager_.FindControlById(id); }
    ZRControl* FindControlByName(const std::wstring& name) const {
        return paintManager_.FindControlByName(name);
    }
    // The control of that id or name as a T; null when there is none or it
    // is not a T.
    template <class T>
    T* FindControl(int id) const {
        return paintManager_.template FindControl<T>(id);
    }
    template <class T>
    T* FindControl(const std::wstring& name) const {
        return paintManager_.template FindControl<T>(name);
    }
    void Invalidate() const { paintManager_.Invalidate(); }
    // The layout is measured and placed again at the next paint.
    void Relayout() const;
    // The window's fonts, to measure text as its controls draw it.
    platform::IFontSource& Fonts() const { return paintManager_; }
    // The control with the keyboard focus; null when none has it.
    ZRControl* FocusedControl() const { return paintManager_.GetFocus(); }
    // The control takes the keyboard focus among the window's controls; the
    // window's own focus stays where it is.
    void FocusControl(ZRControl* control) const { paintManager_.SetFocus(control, false); }
    // The layout's default attributes of a control class ("" when none).
    std::wstring DefaultAttributes(const std::wstring& controlClass) const {
        return paintManager_.GetDefaultAttributeList(controlClass);
    }
    // A filter that sees the window's messages before its controls do.
    bool AddPreMessageFilter(IMessageFilterUI* filter) const {
        return paintManager_.AddPreMessageFilter(filter);
    }
    void RemovePreMessageFilter(IMessageFilterUI* filter) const {
        paintManager_.RemovePreMessageFilter(filter);
    }
    // The page of the selected main tab shows, the others and the search
    // result page hide.
    void ShowCurrentPage() const;
    // The window closes for good (see ZRTomelWnd::RequestExit).
    void RequestExit() const;
    // The service's static page address (empty until it is known).
    const std::wstring& StaticDomain() const;
    // The window has asked the service for the address and is waiting for
    // the answer (MCMainStep::StaticDomainKnown follows).
    bool StaticDomainPending() const;
    // The search, when a feature offers it; else nothing happens.
    void SearchTitle(const std::wstring& title, bool exact) const;
    void BackToSearchIndex() const;
    std::wstring LastSearch() const;
    // The attached feature of that class, null when there is none.
    template <class Feature>
    Feature* Find() const {
        for (const auto& feature : features_) {
            if (auto* found = dynamic_cast<Feature*>(feature.get())) return found;
        }
        return nullptr;
    }

    // Any thread: a history record's sync state for the handlers above,
    // which take it later on the UI thread (never once the host is gone).
    void PostHistorySyncState(HistorySyncKind kind, std::wstring recordId) const;

    // ---- Used by the window.
    // Numbers the window answers itself; no feature may take them.
    void Reserve(std::initializer_list<std::uint32_t> messages);
    // The handler's answer; none when no feature owns the message or its
    // handler sends it on.
    std::optional<platform::LResult> Dispatch(std::uint32_t message, platform::WParam wParam,
                                              platform::LParam lParam) const;
    bool DispatchTimer(std::uintptr_t timer) const;
    void DispatchNotify(ZRNotifyMsg& msg) const;
    void Run(MCMainStep step) const;
    bool Ask(MCMainQuestion question) const;
    const QuitQuestion& GetQuitQuestion() const { return quitQuestion_; }
    // A history record's sync state of this program or of the reader's 2026:
    // recorded, then handed to the handlers as 2 (started), 3 (queued) or
    // 1 (done).
    void TakeHistorySyncState(std::uintptr_t kind, const std::wstring& recordId);
    // The last state taken.
    const std::wstring& LastHistorySyncId() const { return lastHistorySyncId_; }
    int LastHistorySyncState() const { return lastHistorySyncState_; }

private:
    ZRTomelWnd& window_;
    ZRPaintManager& paintManager_;
    std::vector<std::unique_ptr<MCMainFeature>> features_;
    std::set<std::uint32_t> reserved_;
    std::map<std::uint32_t, MessageHandler> messages_;
    std::map<std::uintptr_t, StepHandler> timers_;
    // Keyed by the range's last id: the range holding id is the first whose
    // last id is not below it.
    struct CommandRange {
        int first;
        CommandHandler handler;
    };
    std::map<int, CommandRange> commands_;
    std::map<std::wstring, NotifyHandler> clicks_;
    std::vector<NotifyHandler> notifies_;
    std::multimap<MCMainStep, StepHandler> steps_;
    std::multimap<MCMainQuestion, Answer> answers_;
    QuitQuestion quitQuestion_;
    std::vector<HistorySyncHandler> historySync_;
    IMainSearch* search_ = nullptr;
    std::wstring lastHistorySyncId_;
    int lastHistorySyncState_ = 0;

    ZRUiLink<MCFeatureHost> ui_{this};
};

}  // namespace Korvane
