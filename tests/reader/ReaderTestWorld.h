// Shared pieces of the reader's tests: the fixture sites' world, a book whose
// chapter list is in the database, a recording owner of the reading view and
// a view that believes it shows a given page.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Text.h"
#include "platform/web/WebView.h"
#include "reader/view/ITomelReaderWeb.h"
#include "reader/view/ZRTomelReaderWeb.h"
#include "sites/SiteTestWorld.h"

namespace Korvane::testing {

// Fetches a book's information and chapter list into the database and the
// chapter cache (its ".list" page). True when the list arrived.
bool FetchBookList(const std::wstring& siteId, const std::wstring& storyId);

// Writes a complete chapter page for a chapter, as the engine would.
void WriteCachedChapter(const std::wstring& siteId, const std::wstring& storyId,
                        const std::wstring& chapterId, const std::wstring& text);

// Copies the reading pages and themes of the resource pack's sources into
// the data folder, where the pack installs them.
void InstallReadingPages();

// Waits until `done` holds, up to `ms`.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000);

// Records what the view asks of its owner; any thread.
class RecordingOwner : public ITomelReaderWeb {
public:
    void Note(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(what);
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    std::vector<std::wstring> Posted() {
        std::lock_guard<std::mutex> lock(mutex);
        return posted;
    }
    bool Called(const std::string& what) {
        for (const auto& c : Calls()) {
            if (c == what) return true;
        }
        return false;
    }

    void SetListMode(bool list) override { Note(list ? "SetListMode(1)" : "SetListMode(0)"); }
    void OpenPage(const std::wstring& path) override { Note("OpenPage " + U(path)); }
    void SetTitle(const std::wstring& text) override { Note("SetTitle " + U(text)); }
    void OnLastChapter() override { Note("OnLastChapter"); }
    void OnFirstChapter() override { Note("OnFirstChapter"); }
    void PostOpenPath(const std::wstring& path) override {
        std::lock_guard<std::mutex> lock(mutex);
        posted.push_back(path);
        calls.push_back("PostOpenPath");
    }
    void BookGrade() override { Note("BookGrade"); }
    void SyncHistory(const std::wstring& kind, const std::wstring&, const std::wstring&,
                     const std::wstring&) override {
        Note("SyncHistory " + U(kind));
    }
    void Register() override { Note("Register"); }
    void QELVOLogin() override { Note("QELVOLogin"); }
    void QQLogin() override { Note("QQLogin"); }
    void SinaMircoBlogLogin() override { Note("SinaMircoBlogLogin"); }
    void OnLoginDone() override { Note("OnLoginDone"); }
    void DlgCancel() override { Note("DlgCancel"); }
    void ChangeSource() override { Note("ChangeSource"); }
    void ReaderRefresh() override { Note("ReaderRefresh"); }
    void ShowMulu() override { Note("ShowMulu"); }
    void SelectChapter(const std::wstring& id) override { Note("SelectChapter " + U(id)); }
    void FillChapterList() override { Note("FillChapterList"); }
    void ScrollChapterList() override { Note("ScrollChapterList"); }
    void GradeToLogin() override { Note("GradeToLogin"); }
    void SearchEx(const std::wstring& keyword) override { Note("SearchEx " + U(keyword)); }
    void ExportBook(const std::wstring& site, const std::wstring& story) override {
        Note("ExportBook " + U(site) + "/" + U(story));
    }
    void ReloadChapterList() override { Note("ReloadChapterList"); }
    void FullScreen() override { Note("FullScreen"); }
    void QuitFullScreen() override { Note("QuitFullScreen"); }
    void EnableRefresh(bool on) override { Note(on ? "EnableRefresh(1)" : "EnableRefresh(0)"); }
    void OnListShown() override { Note("OnListShown"); }
    void OnListOrder(bool reversed) override {
        Note(reversed ? "OnListOrder(1)" : "OnListOrder(0)");
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::wstring> posted;
};

// A reading view without a browser that takes `shown` as the page on screen.
class ViewShowing : public ZRTomelReaderWeb {
public:
    std::wstring shown;

protected:
    std::wstring Location() const override { return shown; }
};

inline std::wstring UriOfPath(const std::wstring& path) {
    return platform::Utf8ToWide(platform::AddressToUri(path));
}

}  // namespace Korvane::testing
