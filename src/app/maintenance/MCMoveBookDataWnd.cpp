#include "app/maintenance/MCMoveBookDataWnd.h"

#include <algorithm>

#include "app/maintenance/BookFolderMove.h"
#include "base/Files.h"
#include "database/BookPaths.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"
#include "platform/gui/Window.h"
#include "shared/dialogs/MCMsgDlg.h"

namespace Korvane {

namespace p = platform;

// ---------------------------------------------------------------------------
// Task
// ---------------------------------------------------------------------------
MCMoveBookDataTask::MCMoveBookDataTask(const ZRUiLink<MCMoveBookDataWnd>& window, std::wstring name,
                                       std::wstring source, std::wstring target)
    : window_(window),
      name_(std::move(name)),
      source_(std::move(source)),
      target_(std::move(target)) {}

MCMoveBookDataTask::~MCMoveBookDataTask() {
    if (copier_) copier_->Join();
}

bool MCMoveBookDataTask::Start() {
    if (copier_) return true;
    copier_ = std::make_unique<ZRThread>([this](void*) { Work(); }, nullptr);
    if (copier_->Start()) return true;
    copier_.reset();
    return false;
}

void MCMoveBookDataTask::Stop() {
    if (GetState() == kTaskWaiting) return;
    if (copier_) stop_ = true;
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
    // Finished before the window hears of it, so that its slot is free for
    // the next task the window starts.
    SetState(kTaskFinished);
    window_.Post(
        [name = name_, copied](MCMoveBookDataWnd& window) { window.OnFolderDone(name, copied); });
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------
MCMoveBookDataWnd::MCMoveBookDataWnd(std::wstring oldDir, std::wstring newDir)
    : MCProgressWnd("MoveBookData", L"正在迁移数据...                                        %d%%",
                    L"迁移数据完成"),
      oldDir_(StripTrailingSeparators(std::move(oldDir), Separators::SlashOrBackslash)),
      newDir_(StripTrailingSeparators(std::move(newDir), Separators::SlashOrBackslash)) {}

MCMoveBookDataWnd::~MCMoveBookDataWnd() {
    cancel_ = true;
    tasks_.StopAll();
    if (worker_) worker_->Join();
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
    worker_ = std::make_unique<ZRThread>([this](void*) { List(); }, nullptr);
    if (!worker_->Start()) {
        worker_.reset();
        ShowFailure(L"无法开始迁移数据。");
    }
}

void MCMoveBookDataWnd::List() {
    std::vector<std::wstring> names = ListBookFolders(oldDir_);
    if (!MakeBookDataFolder(newDir_)) {
        if (names.empty()) names.push_back(newDir_);
        PostEnd(false, std::move(names));
        return;
    }
    ui_.Post([names = std::move(names)](MCMoveBookDataWnd& window) mutable {
        window.OnFoldersListed(std::move(names));
    });
}

void MCMoveBookDataWnd::OnFoldersListed(std::vector<std::wstring> names) {
    if (cancel_) return;
    names_ = std::move(names);
    if (names_.empty()) {
        StartMoveOver();
        return;
    }
    for (const std::wstring& name : names_) {
        auto task = std::make_unique<MCMoveBookDataTask>(ui_, name, CombinePath(oldDir_, name),
                                                         CombinePath(newDir_, name));
        MCMoveBookDataTask* listed = task.release();  // the list's from here on
        tasks_.AddTask(listed);
        // A copy that cannot start (no thread) fails; one that waits for a
        // slot starts when a running one has ended.
        if (!tasks_.StartTask(listed) && listed->GetState() != kTaskWaiting) {
            OnFolderDone(name, false);
        }
    }
}

void MCMoveBookDataWnd::OnFolderDone(const std::wstring& name, bool copied) {
    if (cancel_ || IsFinished()) return;
    ++doneCount_;
    if (!copied) failed_.push_back(name);
    const int count = static_cast<int>(names_.size());
    if (doneCount_ < count) {
        // 100 is shown when the old folders are gone.
        ShowProgress(std::min(doneCount_ * 100 / count, 99));
        tasks_.StartNextTask();
        return;
    }
    ShowProgress(99);
    if (failed_.empty()) {
        StartMoveOver();
    } else {
        ShowEnd(false, failed_);
    }
}

void MCMoveBookDataWnd::StartMoveOver() {
    // The listing worker ended with its post.
    if (worker_) worker_->Join();
    worker_ =
        std::make_unique<ZRThread>([this, names = names_](void*) { MoveOver(names); }, nullptr);
    if (!worker_->Start()) {
        worker_.reset();
        ShowEnd(false, {newDir_});
    }
}

// Every copy is whole: the new folder becomes the download folder and only
// then are the old book folders deleted.
void MCMoveBookDataWnd::MoveOver(const std::vector<std::wstring>& names) {
    if (cancel_) return;
    MCSettings::SetDownloadDir(newDir_ + L"/");
    if (!IsSameFolder(MCSettings::GetDownloadDir(), newDir_)) {
        PostEnd(false, {newDir_});
        return;
    }
    // Only the folders that were copied go.
    for (const std::wstring& name : names) p::RemoveTree(CombinePath(oldDir_, name));
    PostEnd(true, {});
}

void MCMoveBookDataWnd::PostEnd(bool moved, std::vector<std::wstring> failed) const {
    ui_.Post([moved, failed = std::move(failed)](MCMoveBookDataWnd& window) mutable {
        window.ShowEnd(moved, std::move(failed));
    });
}

void MCMoveBookDataWnd::ShowEnd(bool moved, std::vector<std::wstring> failed) {
    failed_ = std::move(failed);
    if (moved) {
        succeeded_ = true;
        ShowProgress(100);
        SetFinished();
        return;
    }
    std::wstring text = L"迁移未完成，存储目录仍是原来的目录。未能迁移：";
    for (std::size_t i = 0; i < failed_.size() && i < 3; ++i) {
        text += (i ? L"、" : L"") + failed_[i];
    }
    if (failed_.size() > 3) text += L" 等" + std::to_wstring(failed_.size()) + L"个文件夹";
    ShowFailure(text);
    SetFinished();
}

bool MoveDownloadFolder(HWindow owner, const std::wstring& chosenDir) {
    if (chosenDir.empty()) return false;
    const std::wstring current = MCSettings::GetDownloadDir();
    const std::wstring chosen = StripTrailingSeparators(chosenDir, Separators::SlashOrBackslash);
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
