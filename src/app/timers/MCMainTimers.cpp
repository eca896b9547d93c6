#include "app/timers/MCMainTimers.h"

#include <ctime>

#include "app/MCFeatureHost.h"
#include "app/MCMessages.h"
#include "app/maintenance/MCCacheTipWnd.h"
#include "app/preferences/MCSettingsDlg.h"
#include "app/timers/CacheSizeWalk.h"
#include "app/updates/MCSoftUpdateDlg.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/ZRSingleton.h"
#include "base/ZRThread.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCSettings.h"
#include "platform/core/Memory.h"
#include "platform/core/Process.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"
#include "shared/MCTrace.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/link/MCLink.h"
#include "sites/PendingRequest.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr std::int32_t kNoticeRequestType = 8;
constexpr std::int64_t kFullCheckAfterSeconds = 604800;  // 7 days

}  // namespace

// The notice-page request: its reply (page text, ANSI) travels to the
// feature on the UI thread.
class MCMainTimers::NoticeSink : public IWinHttp {
public:
    explicit NoticeSink(const ZRUiLink<MCMainTimers>& link) : link_(link) {}
    ~NoticeSink() override { Retire(); }

    void Send(const std::wstring& url) {
        Retire();
        MCWinHttp* request = NewServiceRequest(this, kNoticeRequestType);
        {
            ZRAutoLock guard(lock_);
            pending_ = request;
        }
        ZRSingleton<MCWinHttpManager>::Instance().Start(request, url);
    }
    void Retire() { DetachPendingRequest(lock_, pending_); }

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) override {
        if (!failed) {
            std::wstring text = p::GbkToWide(request->GetBodyText());
            if (!text.empty()) {
                link_.Post([text = std::move(text)](MCMainTimers& timers) mutable {
                    timers.OnNotice(std::move(text));
                });
            }
        }
        ReleasePendingRequest(lock_, pending_, request);
        return {};
    }
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

private:
    // The feature's own link: it outlives the sink, which the feature
    // retires in its Close.
    const ZRUiLink<MCMainTimers>& link_;
    ZRLock lock_;
    MCWinHttp* pending_ = nullptr;
};

MCMainTimerActions MCMainTimerActions::Program() {
    MCMainTimerActions actions;
    actions.trimMemory = [] { p::TrimProcessMemory(); };
    actions.showUpdate = [](const MCUpdateInfo& info, HWindow owner) {
        return ShowSoftUpdateDialog(info, owner);
    };
    actions.openDownload = [](const MCUpdateInfo& info) { return OpenUpdateDownload(info); };
    actions.noUpdate = [](HWindow owner) {
        ShowInformation(owner, L"不需要更新", L"您使用的版本已是最新，不需要更新 ^_^");
    };
    actions.cacheReminder = [](HWindow owner) {
        RunCacheReminder(owner, [owner] { ShowSettingsDialog(owner); });
    };
    actions.convertDatabase = [] {
        const std::wstring program = GetMainProgramPath();
        if (!FileExists(program)) return;
        p::ChildProcess process;
        if (ShellExecuteProgram(&process, L"", program, L"-convertdb")) process.Wait(-1);
    };
    actions.cacheWalk = [] { return CacheReminderDue(); };
    return actions;
}

MCMainTimers::MCMainTimers(MCMainTimerActions actions) : actions_(std::move(actions)) {}

MCMainTimers::~MCMainTimers() {
    Close();
    // The walk ends on its own; the window waits for it before it goes.
    if (cacheWalk_) {
        cacheWalk_->Join();
        ZRThread::Destroy(cacheWalk_);
        cacheWalk_ = nullptr;
    }
}

HWindow MCMainTimers::Handle() const {
    return host_ ? host_->Handle() : nullptr;
}

void MCMainTimers::Attach(MCFeatureHost& host) {
    host_ = &host;
    host.OnTimer(kTimerInstallUpdate, [this] { OnInstallUpdateTimer(); });
    host.OnTimer(kTimerTrimMemory, [this] {
        if (actions_.trimMemory) actions_.trimMemory();
    });
    host.OnTimer(kTimerUpdateCheck, [this] { OnUpdateCheckTimer(); });
    host.OnTimer(kTimerNoticePage, [this] { OnNoticeTimer(); });
    host.OnTimer(kTimerShelfUpdate, [this] { OnShelfUpdateTimer(); });
    host.OnTimer(kTimerTrimMemoryOften, [this] {
        if (actions_.trimMemory) actions_.trimMemory();
    });
    host.OnTimer(kTimerCacheWalk, [this] { OnCacheWalkTimer(); });
    host.OnStep(MCMainStep::Created, [this] {
        updateChecker_.SetListener(this);
        notice_ = std::make_unique<NoticeSink>(ui_);
        p::SetTimer(Handle(), kTimerUpdateCheck, kUpdateCheckDelay);
        p::SetTimer(Handle(), kTimerShelfUpdate, kFirstShelfUpdateDelay);
        p::SetTimer(Handle(), kTimerTrimMemory, kTrimMemoryPeriod);
    });
    host.OnStep(MCMainStep::LayoutReady, [this] {
        SendNoticeRequest(true);
        p::SetTimer(Handle(), kTimerNoticePage, kNoticePagePeriod);
    });
    host.OnStep(MCMainStep::Started, [this] {
        p::SetTimer(Handle(), kTimerTrimMemoryOften, kTrimMemoryOftenPeriod);
        p::SetTimer(Handle(), kTimerCacheWalk, kCacheWalkDelay);
    });
    host.OnStep(MCMainStep::Closing, [this] { Close(); });
}

void MCMainTimers::Close() {
    for (std::uintptr_t id :
         {kTimerNoticePage, kTimerInstallUpdate, kTimerTrimMemory, kTimerUpdateCheck,
          kTimerShelfUpdate, kTimerTrimMemoryOften, kTimerCacheWalk}) {
        if (Handle()) p::KillTimer(Handle(), id);
    }
    // Clearing a listener waits for a call in progress; nothing is called
    // after it.
    updateChecker_.SetListener(nullptr);
    notice_.reset();
    ui_.DropQueued();
}

void MCMainTimers::OnNotice(std::wstring page) {
    if (!notice_) return;  // closed meanwhile
    advert_ = std::move(page);
    if (noticeHandler_) noticeHandler_(advert_);
}

// ---------------------------------------------------------------------------
// 1003 and 1001: the update check and a found update
// ---------------------------------------------------------------------------
void MCMainTimers::OnUpdateCheckTimer() {
    p::KillTimer(Handle(), kTimerUpdateCheck);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    lastCheckFull_ = MCSettings::GetRunUpdate() ||
                     now - MCSettings::GetLastCheckUpdateDate() > kFullCheckAfterSeconds;
    ++updateChecks_;
    if (lastCheckFull_) {
        updateChecker_.CheckUpdate(false);
    } else {
        updateChecker_.CheckSiteDbUpdate();
    }
}

void MCMainTimers::CheckForUpdateNow() {
    askedByUser_ = true;
    updateChecker_.CheckUpdate(false);
}

void MCMainTimers::OnNoUpdate() {
    if (!askedByUser_.exchange(false)) return;
    ui_.Post([](MCMainTimers& timers) {
        if (timers.actions_.noUpdate) timers.actions_.noUpdate(timers.Handle());
    });
}

void MCMainTimers::OnUpdate(int kind, const std::wstring&, const MCUpdateInfo& info) {
    if (kind == kUpdateOffered || kind == kUpdateDownload) {
        askedByUser_ = false;
        ui_.Post([info](MCMainTimers& timers) {
            timers.pendingUpdate_ = info;
            p::SetTimer(timers.Handle(), kTimerInstallUpdate, kInstallUpdateDelay);
        });
    } else if (kind == kUpdateSiteDatabase) {
        // The new site rules reach the user's database through the main
        // program's upgrade run; then the searchers reload them.
        if (actions_.convertDatabase) actions_.convertDatabase();
        ui_.Post([](MCMainTimers& timers) {
            if (timers.Handle()) p::SendMessage(timers.Handle(), kMsgReloadSearchers, 0, 0);
        });
    }
}

void MCMainTimers::OnInstallUpdateTimer() {
    p::KillTimer(Handle(), kTimerInstallUpdate);
    const MCUpdateInfo info = pendingUpdate_;
    const bool wanted =
        GetCheckUpdateAutoDown() || (actions_.showUpdate && actions_.showUpdate(info, Handle()));
    if (!wanted) return;
    // Nothing downloaded is ever run here: both kinds of update are a
    // download the user takes from the browser. Only an update that must
    // be downloaded ends the program, once the browser has its address.
    const bool opened = actions_.openDownload && actions_.openDownload(info);
    if (info.fromSite == 1 && opened) {
        PostToProgramWindow(kReaderWindowClass, p::WM_CLOSE, 0, 0);
        p::PostMessage(Handle(), p::WM_CLOSE, 0, 0);
    }
}

// ---------------------------------------------------------------------------
// 1004: the notice page
// ---------------------------------------------------------------------------
void MCMainTimers::SendNoticeRequest(bool atStart) {
    if (!notice_) return;
    MCUser& user = ZRSingleton<MCUser>::Instance();
    const std::wstring userId = user.IsLogin() ? user.UserID() : std::wstring();
    ++noticeRequests_;
    advert_.clear();
    notice_->Send(PopIndexUrl(userId, atStart));
}

void MCMainTimers::OnNoticeTimer() {
    SendNoticeRequest(false);
}

// ---------------------------------------------------------------------------
// 1005: the shelf update check
// ---------------------------------------------------------------------------
void MCMainTimers::OnShelfUpdateTimer() {
    p::KillTimer(Handle(), kTimerShelfUpdate);
    ++shelfChecks_;
    if (host_) host_->Run(MCMainStep::ShelfCheck);
    p::SetTimer(Handle(), kTimerShelfUpdate, kShelfUpdatePeriod);
}

// ---------------------------------------------------------------------------
// 1011: the folder-size walk
// ---------------------------------------------------------------------------
void MCMainTimers::OnCacheWalkTimer() {
    p::KillTimer(Handle(), kTimerCacheWalk);
    if (!MCSettings::GetClearCacheTip() || cacheWalk_ || !actions_.cacheWalk) return;
    // The thread has a copy of the walk and reaches the feature only through
    // its link, which lives until the destructor has joined the thread.
    cacheWalk_ = new ZRThread(
        [walk = actions_.cacheWalk, link = &ui_](void*) {
            if (!walk()) return;
            link->Post([](MCMainTimers& timers) {
                if (timers.actions_.cacheReminder) timers.actions_.cacheReminder(timers.Handle());
            });
        },
        nullptr);
    if (!cacheWalk_->Start()) MCTrace(L"the folder-size walk could not start");
}

}  // namespace Korvane
