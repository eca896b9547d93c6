// Local reading in the reader window: choosing a text file, and the window
// passing from a book of a site to a local file and back. What the window
// showed of the one goes with it: its chapters, its site and its commands.
#include "base/Files.h"
#include "reader/ReaderFileDialog.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "shared/dialogs/MCMsgDlg.h"

namespace Korvane {

namespace {

// A local file above this size takes a while: the user is told first.
constexpr std::uint64_t kLargeLocalFile = 0x100000;

}  // namespace

void ZRTomelReaderWnd::OpenLocalOrRefresh() {
    // A window that is disabled has a chooser or a question of its own open:
    // a local file handed over meanwhile only brings it up.
    if (!platform::IsWindowEnabled(window_)) return;
    EnableRefresh(false);
    if (!view_) return;
    if (!ReaderModes().LocalReadMode) {
        view_->SetLocalFileMode(false);
        view_->Refresh();
        return;
    }
    // The program's messages are served while the chooser shows: the window
    // may close under it (and this object go with it), or a book be handed
    // over, which leaves local reading.
    const HWindow self = window_;
    std::wstring path;
    const bool chosen =
        hooks_.ChooseFile ? hooks_.ChooseFile(&path) : ChooseLocalTextFile(window_, &path);
    if (!platform::IsWindow(self)) return;
    if (!chosen) {
        if (ReaderModes().LocalReadMode) Close();
        return;
    }
    ReaderModes().LocalReadMode = true;
    if (GetFileSizeByPath(path) > kLargeLocalFile) {
        ShowMessageBox(window_, L"提示",
                       L"您要导入的本地文件体积较大，导入过程可能会花费一些时间，请您耐心等待！");
    }
    ShowLocalFile(path);
}

void ZRTomelReaderWnd::ShowLocalFile(const std::wstring& path) {
    if (!view_->IsLocalFileMode()) {
        // The book read before fetches nothing more into the window.
        view_->StopDownload();
        view_->SetLocalFileMode(true);
        FillChapterList();
    }
    SetListMode(false);
    view_->ReadLocalFile(path);
}

void ZRTomelReaderWnd::LeaveLocalReading() {
    if (!ReaderModes().LocalReadMode && !view_->IsLocalFileMode()) return;
    ReaderModes().LocalReadMode = false;
    view_->SetLocalFileMode(false);
    // The book's chapters come back beside it (the view keeps a book it
    // opens again as it is).
    FillChapterList();
}

}  // namespace Korvane
