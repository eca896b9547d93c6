// The export window: one book to a text or EPUB file. The user picks the
// export folder, the chapter to start from and the format; the window brings
// the book's chapters up to date with the book's downloader, runs the
// exporter on a thread of its own and shows the written file's path, or that
// the export failed. One window per book; both programs use it, each with
// its own layout.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ZRThread.h"
#include "export/ZRExportEPUB.h"
#include "export/ZRExportText.h"
#include "shared/MCUiRelays.h"
#include "sites/ZRStoryDownLoad.h"
#include "ui/core/ZRUiLink.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

// Where a program keeps the window's layout and the ids that differ.
struct MCExportLayout {
    unsigned resource;
    const char* window;
    int titleLabel;   // caption label that shows the window title
    int closeButton;  // caption close button
};

inline constexpr MCExportLayout kMainExportLayout{129, "Exprot", 101, 100};
inline constexpr MCExportLayout kReaderExportLayout{132, "Export", 100, 101};

// Controls of the layout the window refers to by id.
enum ExportControlId : int {
    kIdExportChoicePage = 102,
    kIdExportFolderEdit = 103,
    kIdExportBrowse = 104,
    kIdExportStartCombo = 105,
    kIdExportTextOption = 106,
    kIdExportEpubOption = 107,
    kIdExportProgressPage = 108,
    kIdExportProgressText = 109,
    kIdExportProgressBar = 110,
    kIdExportResultPage = 111,
    kIdExportResultPath = 112,
    kIdExportStatus = 113,
    kIdExportNext = 114,
    kIdExportCancel = 115,
    kIdExportDone = 116,
    kIdExportFailedPage = 117,
};

class MCExportWnd : public ZRWindowImplBase,
                    public IStoryDownLoad,
                    public IExportText,
                    public IExportEPUB {
public:
    explicit MCExportWnd(const MCExportLayout& layout = kMainExportLayout);
    ~MCExportWnd() override;

    std::wstring GetWindowClassName() const override;
    void OnFinalMessage(HWindow window) override;
    void Notify(ZRNotifyMsg& msg) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnClose(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // Downloader reports, carried to the UI thread by the relay; shown at once.
    void OnDownloadProgress(ZRStoryDownLoad* downloader, const std::wstring& siteId,
                            const std::wstring& bookId, int32_t done, int32_t total,
                            const std::wstring& text) override;
    void OnDownloadFinished(ZRStoryDownLoad* downloader, const std::wstring& text) override;
    void OnSaveProgress(int32_t done, int32_t total) override;
    // Exporter reports, carried to the UI thread by the relays; shown at once.
    void OnExportProgress(ZRExportText* exporter, int done, int total,
                          const std::wstring& chapterName) override;
    void OnExportProgress(ZRExportEPUB* exporter, int done, int total,
                          const std::wstring& chapterName) override;

    const std::wstring& GetSiteId() const { return SiteID; }
    const std::wstring& GetStoryId() const { return StoryID; }
    // The export folder: the stored one while it exists, else the desktop
    // folder, which is then stored.
    std::wstring GetExportFolder();
    // Fills the start combo from the database, or fetches the chapter list
    // when the book has none.
    void LoadChapterList();
    // "下一步": the chapters from the chosen one are brought up to date and
    // the export follows when the downloader is done.
    void StartExport();
    // Once the export has ended: the written file, empty when it failed.
    std::wstring GetResultPath() const;
    bool IsExportRunning() const;

    friend void OpenExportWindow(const std::wstring& storyId, const std::wstring& siteId,
                                 HWindow owner, const MCExportLayout& layout);

private:
    void InitControls();
    void OnClick(ZRNotifyMsg& msg);
    void OnComboItemSelected(ZRNotifyMsg& msg);
    void BrowseExportFolder();
    void ShowProgress(int done, int total, const std::wstring& text);
    void ShowChapterListProgress(int percent);
    void StartExportThread();
    void ShowResult(std::wstring path);
    static void ExportProc(void* data);
    void RunExport();

    MCExportLayout layout_;
    // The relays outlive the downloader and the exporters, which may call
    // them until they are gone.
    MCStoryDownLoadRelay downloadRelay_{this};
    MCExportTextRelay exportTextRelay_{this};
    MCExportEPUBRelay exportEpubRelay_{this};
    ZRThread* exportThread_ = nullptr;
    // Set by the UI thread, read by the export thread.
    std::atomic<int> cancel_{0};
    HWindow OwnerWindow = nullptr;
    ZRStoryDownLoad downLoader_;
    ZRExportText exportText_;
    ZRExportEPUB exportEpub_;
    std::wstring SiteID;
    std::wstring StoryID;
    std::wstring SiteName;
    std::wstring Title;
    std::wstring exportFolder_;
    bool textFormat_ = true;
    int startIndex_ = 0;

    std::wstring resultPath_;
    bool exportFinished_ = false;
    bool exportRequested_ = false;  // "下一步" was pressed and no export started yet
    bool listPending_ = false;      // the chapter list is being fetched

    // The export thread's reports reach the window by this road.
    ZRUiLink<MCExportWnd> ui_{this};
};

// Opens the export window of the book, or brings its open window to the
// front. UI thread.
void OpenExportWindow(const std::wstring& storyId, const std::wstring& siteId, HWindow owner,
                      const MCExportLayout& layout = kMainExportLayout);

// The open export windows, in the order they were opened.
const std::vector<MCExportWnd*>& GetExportWindows();
void RemoveExportWindowAt(int index);

}  // namespace Korvane
