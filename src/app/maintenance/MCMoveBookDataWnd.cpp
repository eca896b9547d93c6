#include "app/maintenance/MCMoveBookDataWnd.h"

#include <chrono>
#include <thread>

#include "app/maintenance/BookFolderMove.h"
#include "base/Files.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"
#include "platform/gui/Window.h"
#include "shared/dialogs/MCMsgDlg.h"

namespace Korvane {

namespace p = platform;

namespace {

std::wstring WithoutTrailingSlash(std::wstring folder) {
    while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\')) {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

// ---------------------------------------------------------------------------
// Task
// ---------------------------------------------------------------------------
MCMoveBookDataTask::MCMoveBookDataTask(MCMoveBookDataWnd* window, std::wstring name,
                                       std::wstring source, std::wstring target)
    : window_(window),
      name_(std::move(name)),
      source_(std::move(source)),
      target_(std::move(target)) {}

MCMoveBookDataTask::~MCMoveBookDataTask() {
    EndWorker();
}

bool MCMoveBookDataTask::Start() {
    if (thread_) return true;
    thread_ = new ZRThread([this](void*) { Work(); }, nullptr);
    if (thread_->Start()) return true;
    ZRThread::Destroy(thread_);
    thread_ = nullptr;
    return false;
}

void MCMoveBookDataTask::Stop() {
    if (GetState() == kTaskWaiting) return;
    if (thread_) stop_ = true;
    SetState(kTaskStopped);
}

void MCMoveBookDataTask::Work() {
    SetState(kTaskRunning);
    if (stop_) {
        SetState(kTaskStopped);
        return;
    }
    // A started copy runs to its end: it only ever adds to the new folder.
    const bool copied = CopyBookFolder(source_, target_);
    window_->OnFolderDone(name_, copied);
    SetState(kTaskFinished);
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------
MCMoveBookDataWnd::MCMoveBookDataWnd(std::wstring oldDir, std::wstring newDir)
    : MCProgressWnd("MoveBookData", L"正在迁移数据...                                        %d%%",
                    L"迁移数据完成"),
      oldDir_(WithoutTrailingSlash(std::move(oldDir))),
      newDir_(WithoutTrailingSlash(std::move(newDir))) {}

MCMoveBookDataWnd::~MCMoveBookDataWnd() {
    stop_ = true;
    cancel_ = true;
    if (tasks_) tasks_->StopAll();
    if (worker_) {
        worker_->Join();
        ZRThread::Destroy(worker_);
        worker_ = nullptr;
    }
    delete tasks_;
}

bool MCMoveBookDataWnd::Run(HWindow owner, const std::wstring& oldDir, const std::wstring& newDir) {
    MCMoveBookDataWnd window(oldDir, newDir);
    if (!window.CreateOver(owner)) return false;
    window.ShowModal();
    return window.Succeeded();
}

void MCMoveBookDataWnd::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        SetControlText(104, newDir_);
        if (CheckMoveTarget(oldDir_, newDir_) != MoveTargetCheck::Usable) {
            ShowFailure(L"新的存储目录不能是原目录、原目录中的文件夹或包含原目录的文件夹。");
            return;
        }
        StartWorker();
    } else if (msg.type == UINOTIFY_CLICK && msg.sender &&
               (msg.sender->GetId() == 100 || msg.sender->GetId() == 103)) {
        cancel_ = true;
        Close();
    }
}

void MCMoveBookDataWnd::StartWorker() {
    if (worker_) return;
    tasks_ = new MCTaskListManager();
    worker_ = new ZRThread([this](void*) { Work(); }, nullptr);
    if (!worker_->Start()) {
        ZRThread::Destroy(worker_);
        worker_ = nullptr;
        ShowFailure(L"无法开始迁移数据。");
    }
}

void MCMoveBookDataWnd::Work() {
    const std::vector<std::wstring> names = ListBookFolders(oldDir_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        folderCount_ = static_cast<int>(names.size());
    }
    if (!p::MakeDirectoryTree(newDir_)) {
        std::lock_guard<std::mutex> guard(lock_);
        failed_ = names;
        if (failed_.empty()) failed_.push_back(newDir_);
        PostFinished();
        return;
    }
    for (const std::wstring& name : names) {
        if (cancel_) return;
        auto* task = new MCMoveBookDataTask(this, name, CombinePath(oldDir_, name),
                                            CombinePath(newDir_, name));
        tasks_->AddTask(task);
        tasks_->StartTask(task);
    }
    while (!stop_ && tasks_->HasPendingTasks()) {
        tasks_->StartNextTask();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (stop_ || cancel_) return;
    Finish(names);
    PostFinished();
}

// Every copy has ended: when all are whole, the new folder becomes the
// download folder and only then are the old book folders deleted.
void MCMoveBookDataWnd::Finish(const std::vector<std::wstring>& names) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!failed_.empty() || doneCount_ != folderCount_) return;
    }
    MCSettings::SetDownloadDir(newDir_ + L"/");
    if (!IsSameFolder(MCSettings::GetDownloadDir(), newDir_)) {
        std::lock_guard<std::mutex> guard(lock_);
        failed_.push_back(newDir_);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        moved_ = true;
    }
    // Only the folders that were copied go.
    for (const std::wstring& name : names) p::RemoveTree(CombinePath(oldDir_, name));
}

void MCMoveBookDataWnd::OnFolderDone(const std::wstring& name, bool copied) {
    int percent;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++doneCount_;
        if (!copied) failed_.push_back(name);
        percent = folderCount_ > 0 ? doneCount_ * 100 / folderCount_ : 100;
    }
    // 100 is shown when the old folders are gone.
    PostProgress(percent < 100 ? percent : 99);
}

std::vector<std::wstring> MCMoveBookDataWnd::GetFailedFolders() {
    std::lock_guard<std::mutex> guard(lock_);
    return failed_;
}

void MCMoveBookDataWnd::OnWorkFinished() {
    bool moved;
    std::vector<std::wstring> failed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        moved = moved_;
        failed = failed_;
    }
    if (moved) {
        succeeded_ = true;
        ShowProgress(100);
        return;
    }
    std::wstring text = L"迁移未完成，存储目录仍是原来的目录。未能迁移：";
    for (std::size_t i = 0; i < failed.size() && i < 3; ++i) {
        text += (i ? L"、" : L"") + failed[i];
    }
    if (failed.size() > 3) text += L" 等" + std::to_wstring(failed.size()) + L"个文件夹";
    ShowFailure(text);
}

bool MoveDownloadFolder(HWindow owner, const std::wstring& chosenDir) {
    if (chosenDir.empty()) return false;
    const std::wstring current = MCSettings::GetDownloadDir();
    const std::wstring chosen = WithoutTrailingSlash(chosenDir);
    if (IsSameFolder(current, chosen)) return false;
    if (!ShowMessageBox(owner, L"修改存储位置", L"数据文件将会被迁移到新的存储目录，是否继续？")) {
        return false;
    }
    if (CheckMoveTarget(current, chosen) != MoveTargetCheck::Usable) {
        ShowMessageBox(owner, L"修改存储位置", L"新的存储目录不能在原目录之中，也不能包含原目录。",
                       true);
        return false;
    }
    return MCMoveBookDataWnd::Run(owner, current, chosen);
}

}  // namespace Korvane
