// The data-folder move window ("MoveBookData" layout window). A worker
// lists the book folders of the old download folder and makes the new one;
// the window then hands one copy task per folder to a task list that runs
// at most four at a time; each task copies its folder into the new download
// folder, checks the copy and posts its end to the window, which starts the
// next waiting task. Only when every folder was copied whole does a worker
// change DownloadDir to the new folder and delete the old folders: a failed
// copy, or a cancel, leaves every book in the old folder and DownloadDir as
// it was, and the window says which folders could not be moved. Every
// result reaches the window inside the call its thread posts (ZRUiLink).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/maintenance/MCProgressWnd.h"
#include "base/ZRThread.h"
#include "sites/MCTaskListManager.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class MCMoveBookDataWnd;

// Copies one book folder into the new download folder and posts its end to
// the window; the window joins it (through the task list) before it goes.
class MCMoveBookDataTask : public MCTask {
public:
    MCMoveBookDataTask(const ZRUiLink<MCMoveBookDataWnd>& window, std::wstring name,
                       std::wstring source, std::wstring target);
    ~MCMoveBookDataTask() override;

    bool Start() override;
    void Stop() override;
    // The task list owns its tasks and lets go of them here.
    void Destroy() override { delete this; }

private:
    void Work();

    const ZRUiLink<MCMoveBookDataWnd>& window_;
    std::wstring name_;
    std::wstring source_;
    std::wstring target_;
    std::unique_ptr<ZRThread> copier_;
};

class MCMoveBookDataWnd : public MCProgressWnd {
public:
    MCMoveBookDataWnd(std::wstring oldDir, std::wstring newDir);
    // Stops the copies that wait, waits for those that run and for the worker.
    ~MCMoveBookDataWnd() override;

    std::wstring GetWindowClassName() const override { return L"MoveBookDataWnd"; }
    void Notify(ZRNotifyMsg& msg) override;

    // Runs the window modal over `owner`; true when every book was moved
    // and DownloadDir is the new folder.
    static bool Run(HWindow owner, const std::wstring& oldDir, const std::wstring& newDir);

    // Valid once IsFinished(): every folder moved and DownloadDir changed.
    bool Succeeded() const { return succeeded_; }
    // The folders (names) that could not be copied; valid once IsFinished().
    std::vector<std::wstring> GetFailedFolders() const { return failed_; }

    // UI thread: a task's end, posted by its thread.
    void OnFolderDone(const std::wstring& name, bool copied);

private:
    void StartWorker();
    // Worker: lists the book folders and makes the new folder.
    void List();
    // UI thread: the listed folders, each handed to a copy task.
    void OnFoldersListed(std::vector<std::wstring> names);
    // UI thread: every copy is whole; a worker moves the download folder over.
    void StartMoveOver();
    // Worker: DownloadDir becomes the new folder, then the old folders go.
    void MoveOver(const std::vector<std::wstring>& names);
    // Any thread: the end of the move to the window.
    void PostEnd(bool moved, std::vector<std::wstring> failed) const;
    // UI thread: the end, shown.
    void ShowEnd(bool moved, std::vector<std::wstring> failed);

    const std::wstring oldDir_;
    const std::wstring newDir_;
    std::unique_ptr<ZRThread> worker_;  // the listing, later the move over
    MCTaskListManager tasks_;           // owns the copy tasks
    std::atomic<bool> cancel_{false};
    // UI thread.
    std::vector<std::wstring> names_;  // the folders to move
    int doneCount_ = 0;
    std::vector<std::wstring> failed_;
    bool succeeded_ = false;
    // Last member: gone first, so no queued call reaches a dying window.
    ZRUiLink<MCMoveBookDataWnd> ui_{this};
};

// After the settings dialog chose `chosenDir`: when it is another folder
// than the current download folder, asks "数据文件将会被迁移到新的存储目录，
// 是否继续？" and, confirmed, moves the books there (a folder inside the old
// one, or holding it, is refused with a message). True when DownloadDir
// changed.
bool MoveDownloadFolder(HWindow owner, const std::wstring& chosenDir);

}  // namespace Korvane
