// The cache clean-up window ("ClearCache" layout window): a worker deletes
// the folders of books no longer on the shelf (see CacheFolders.h) and
// posts its progress; "取消" or the close button stop it between folders.
// A download folder that may not be cleaned, or a shelf that cannot be
// read, ends the window with a message and nothing deleted.
//
// Opened by the cache reminder and by the settings dialog's "立即清理":
// MCClearCacheWnd::Run(owner), after the user confirmed.
#pragma once

#include <atomic>
#include <memory>

#include "app/maintenance/CacheFolders.h"
#include "app/maintenance/MCProgressWnd.h"
#include "base/ZRThread.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class MCClearCacheWnd : public MCProgressWnd {
public:
    MCClearCacheWnd();
    // Stops the worker between folders and waits for it.
    ~MCClearCacheWnd() override;

    std::wstring GetWindowClassName() const override { return L"ClearCacheWnd"; }
    void Notify(ZRNotifyMsg& msg) override;

    // Runs the window modal over `owner` until the user closes it.
    static void Run(HWindow owner);

    // How the worker ended, as it was shown; valid once IsFinished().
    CacheCleanOutcome GetOutcome() const { return outcome_; }

private:
    void StartWorker();
    void Work();  // worker thread
    // UI thread: the worker's end, with its outcome.
    void ShowOutcome(const CacheCleanOutcome& outcome);

    std::unique_ptr<ZRThread> worker_;
    std::atomic<bool> cancel_{false};
    CacheCleanOutcome outcome_;  // UI thread
    // Last member: gone first, so no queued call reaches a dying window.
    ZRUiLink<MCClearCacheWnd> ui_{this};
};

}  // namespace Korvane
