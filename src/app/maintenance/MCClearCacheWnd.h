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
#include <mutex>

#include "app/maintenance/CacheFolders.h"
#include "app/maintenance/MCProgressWnd.h"
#include "base/ZRThread.h"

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

    // How the worker ended; valid once IsFinished().
    CacheCleanOutcome GetOutcome();

private:
    void OnWorkFinished() override;
    void StartWorker();
    void Work();

    ZRThread* worker_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::mutex lock_;
    CacheCleanOutcome outcome_;
};

}  // namespace Korvane
