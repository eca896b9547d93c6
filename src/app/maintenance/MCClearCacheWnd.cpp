#include "app/maintenance/MCClearCacheWnd.h"

#include "database/MCSettings.h"
#include "platform/gui/Window.h"

namespace Korvane {

namespace p = platform;

MCClearCacheWnd::MCClearCacheWnd()
    : MCProgressWnd("ClearCache", L"正在删除缓存文件...                                   %d%%",
                    L"删除缓存文件完成") {}

MCClearCacheWnd::~MCClearCacheWnd() {
    cancel_ = true;
    if (worker_) worker_->Join();
}

void MCClearCacheWnd::Run(HWindow owner) {
    MCClearCacheWnd window;
    if (!window.CreateOver(owner)) return;
    window.ShowModal();
}

void MCClearCacheWnd::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        StartWorker();
    } else if (msg.type == UINOTIFY_CLICK && msg.sender &&
               (msg.sender->GetId() == 100 || msg.sender->GetId() == 103)) {
        cancel_ = true;
        Close();
    }
}

void MCClearCacheWnd::StartWorker() {
    if (worker_) return;
    worker_ = std::make_unique<ZRThread>([this](void*) { Work(); }, nullptr);
    if (!worker_->Start()) worker_.reset();
}

void MCClearCacheWnd::Work() {
    const CacheCleanOutcome outcome =
        CleanCache(MCSettings::GetDownloadDir(), ReadShelfKeys, &cancel_,
                   [this](int percent) { PostProgress(percent); });
    if (outcome.result == CacheCleanResult::Cancelled) return;
    ui_.Post([outcome](MCClearCacheWnd& window) { window.ShowOutcome(outcome); });
}

void MCClearCacheWnd::ShowOutcome(const CacheCleanOutcome& outcome) {
    outcome_ = outcome;
    switch (outcome.result) {
        case CacheCleanResult::Done:
            ShowProgress(100);
            if (ZRControl* freed = PaintManager().FindControlByName(L"freedtext")) {
                freed->SetText(CacheFreedText(outcome));
            }
            break;
        case CacheCleanResult::Refused:
            ShowFailure(outcome.root == CacheRootCheck::Missing
                            ? L"下载目录不存在或不属于当前用户，没有删除任何文件。"
                            : L"下载目录不能清理：它必须是绝对路径，且不能是根目录或主目录。");
            break;
        case CacheCleanResult::ShelfUnreadable:
            ShowFailure(L"无法读取书架，没有删除任何文件。");
            break;
        case CacheCleanResult::Cancelled:
            break;
    }
    SetFinished();
}

}  // namespace Korvane
