// The main window's timers as a feature:
//  1001  a found program update is offered (10 ms, once)
//  1002  the heap's free pages go back to the system (every minute)
//  1003  the update check (5 s after the window is made, once)
//  1004  the notice page is asked for again (every 5 minutes)
//  1005  the shelf update check (1 s after start, then every 30 minutes):
//        the step MCMainStep::ShelfCheck, whose owner runs the checker
//  1010  as 1002, every 5 s once the window is up
//  1011  the folder-size walk starts on a thread of its own (5 s, once),
//        which asks for the cache reminder when it is due
// Replies and the walk reach the feature on the UI thread through its link.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/MCMainFeature.h"
#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "service/update/ZRSoftUpdateCheker.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

using platform::HWindow;

class MCFeatureHost;
class MCWinHttp;
class ZRThread;

inline constexpr std::uintptr_t kTimerInstallUpdate = 1001;
inline constexpr std::uintptr_t kTimerTrimMemory = 1002;
inline constexpr std::uintptr_t kTimerUpdateCheck = 1003;
inline constexpr std::uintptr_t kTimerShelfUpdate = 1005;
inline constexpr std::uintptr_t kTimerTrimMemoryOften = 1010;
inline constexpr std::uintptr_t kTimerCacheWalk = 1011;

// The periods, in milliseconds.
inline constexpr std::uint32_t kInstallUpdateDelay = 10;
inline constexpr std::uint32_t kTrimMemoryPeriod = 60000;
inline constexpr std::uint32_t kUpdateCheckDelay = 5000;
inline constexpr std::uint32_t kNoticePagePeriod = 300000;
inline constexpr std::uint32_t kFirstShelfUpdateDelay = 1000;
inline constexpr std::uint32_t kShelfUpdatePeriod = 1800000;
inline constexpr std::uint32_t kTrimMemoryOftenPeriod = 5000;
inline constexpr std::uint32_t kCacheWalkDelay = 5000;

// What the timers do beyond the window, replaceable by tests (the dialogs
// are modal; the trim has no visible effect).
struct MCMainTimerActions {
    std::function<void()> trimMemory;
    // The update dialog: true when the user wants the update.
    std::function<bool(const MCUpdateInfo&, HWindow)> showUpdate;
    // Tells the user that no update exists (a check the user asked for).
    std::function<void(HWindow)> noUpdate;
    // Opens the update's download address; true when the browser has it.
    std::function<bool(const MCUpdateInfo&)> openDownload;
    // The reminder's whole flow (settings, or the clean-up).
    std::function<void(HWindow)> cacheReminder;
    // A replaced site database reaches the user's database: runs the main
    // program with "-convertdb" and waits for it (request thread).
    std::function<void()> convertDatabase;
    // The walk (walk thread): true when the reminder is due.
    std::function<bool()> cacheWalk;

    // The program's own actions.
    static MCMainTimerActions Program();
};

class MCMainTimers : public MCMainFeature, public ISoftUpdateCheker {
public:
    explicit MCMainTimers(MCMainTimerActions actions = MCMainTimerActions::Program());
    ~MCMainTimers() override;

    void Attach(MCFeatureHost& host) override;

    // The user asked for a check: a full one, which also says when there is
    // nothing new.
    void CheckForUpdateNow();

    // ISoftUpdateCheker (request thread)
    void OnNoUpdate() override;
    void OnUpdate(int kind, const std::wstring& text, const MCUpdateInfo& info) override;

    // What tests look at.
    int UpdateChecks() const { return updateChecks_; }
    bool LastCheckWasFull() const { return lastCheckFull_; }
    int ShelfChecks() const { return shelfChecks_; }
    int NoticeRequests() const { return noticeRequests_; }
    bool CacheWalkStarted() const { return cacheWalk_ != nullptr; }
    ZRSoftUpdateCheker& UpdateChecker() { return updateChecker_; }
    // The body of the last notice-page reply that had one. UI thread.
    const std::wstring& AdvertText() const { return advert_; }
    // Takes each such body on the UI thread as it arrives (the address of
    // the page the advert pop-up shows).
    void SetNoticeHandler(std::function<void(const std::wstring& page)> handler) {
        noticeHandler_ = std::move(handler);
    }

private:
    class NoticeSink;

    HWindow Handle() const;
    void OnUpdateCheckTimer();
    void OnInstallUpdateTimer();
    void OnNoticeTimer();
    void SendNoticeRequest(bool atStart);
    void OnShelfUpdateTimer();
    void OnCacheWalkTimer();
    void OnNotice(std::wstring page);
    void Close();

    MCMainTimerActions actions_;
    // The window's handle, and the shelf check's step (the feature that
    // owns the checker).
    MCFeatureHost* host_ = nullptr;

    ZRSoftUpdateCheker updateChecker_;
    MCUpdateInfo pendingUpdate_;
    std::unique_ptr<NoticeSink> notice_;
    std::wstring advert_;
    std::function<void(const std::wstring& page)> noticeHandler_;
    ZRThread* cacheWalk_ = nullptr;

    int updateChecks_ = 0;
    bool lastCheckFull_ = false;
    int shelfChecks_ = 0;
    int noticeRequests_ = 0;
    std::atomic<bool> askedByUser_{false};

    ZRUiLink<MCMainTimers> ui_{this};
};

}  // namespace Korvane
