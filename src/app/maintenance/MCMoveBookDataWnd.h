// The data-folder move window ("MoveBookData" layout window). A worker
// lists the book folders of the old download folder and hands one copy
// task per folder to a task list that runs at most four at a time; each
// task copies its folder into the new download folder and checks the copy.
// Only when every folder was copied whole does DownloadDir change to the
// new folder and are the old folders deleted: a failed copy, or a cancel,
// leaves every book in the old folder and DownloadDir as it was, and the
// window says which folders could not be moved. Progress reaches the
// window by posted messages.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/maintenance/MCProgressWnd.h"
#include "base/ZRThread.h"
#include "sites/MCTaskListManager.h"

namespace Korvane {

class MCMoveBookDataWnd;

// Copies one book folder into the new download folder.
class MCMoveBookDataTask : public MCTask {
public:
    MCMoveBookDataTask(MCMoveBookDataWnd* window, std::wstring name, std::wstring source,
                       std::wstring target);
    ~MCMoveBookDataTask() override;

    bool Start() override;
    void Stop() override;
    void Destroy() override { delete this; }

private:
    void Work();

    MCMoveBookDataWnd* window_;
    std::wstring name_;
    std::wstring source_;
    std::wstring target_;
};

class MCMoveBookDataWnd : public MCProgressWnd {
public:
    MCMoveBookDataWnd(std::wstring oldDir, std::wstring newDir);
    // Stops the listing, waits for the copies that run and for the worker.
    ~MCMoveBookDataWnd() override;

    std::wstring GetWindowClassName() const override { return L"MoveBookDataWnd"; }
    void Notify(ZRNotifyMsg& msg) override;

    // Runs the window modal over `owner`; true when every book was moved
    // and DownloadDir is the new folder.
    static bool Run(HWindow owner, const std::wstring& oldDir, const std::wstring& newDir);

    // Valid once IsFinished(): every folder moved and DownloadDir changed.
    bool Succeeded() const { return succeeded_; }
    // The folders (names) that could not be copied.
    std::vector<std::wstring> GetFailedFolders();

    // A task's end (task thread).
    void OnFolderDone(const std::wstring& name, bool copied);

private:
    void OnWorkFinished() override;
    void StartWorker();
    void Work();
    void Finish(const std::vector<std::wstring>& names);

    const std::wstring oldDir_;
    const std::wstring newDir_;
    ZRThread* worker_ = nullptr;
    MCTaskListManager* tasks_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> stop_{false};
    std::mutex lock_;  // guards what follows
    int folderCount_ = 0;
    int doneCount_ = 0;
    std::vector<std::wstring> failed_;
    bool moved_ = false;  // set by the worker when DownloadDir changed
    bool succeeded_ = false;
};

// After the settings dialog chose `chosenDir`: when it is another folder
// than the current download folder, asks "数据文件将会被迁移到新的存储目录，
// 是否继续？" and, confirmed, moves the books there (a folder inside the old
// one, or holding it, is refused with a message). True when DownloadDir
// changed.
bool MoveDownloadFolder(HWindow owner, const std::wstring& chosenDir);

}  // namespace Korvane
