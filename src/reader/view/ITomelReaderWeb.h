// What the reading view asks of its owner. Every operation has an empty
// default, so an owner implements only what it needs. The view calls them on
// the UI thread, except PostOpenPath and EnableRefresh, which the chapter
// claims also call on the thread that finished another fetch's chapter: an
// owner makes those two safe to call from any thread (it posts them to its
// window).
#pragma once

#include <string>

namespace Korvane {

class ITomelReaderWeb {
public:
    virtual ~ITomelReaderWeb() = default;

    virtual void SetListMode(bool) {}
    virtual void OpenPage(const std::wstring&) {}
    virtual void SetTitle(const std::wstring&) {}
    virtual void OnLastChapter() {}
    virtual void OnFirstChapter() {}
    virtual void OpenLocalFile() {}
    virtual void OnZoomChanged(float) {}
    virtual void PostOpenPath(const std::wstring&) {}
    virtual void BookGrade() {}
    virtual void SyncHistory(const std::wstring& /*kind*/, const std::wstring& /*bookId*/,
                             const std::wstring& /*siteId*/, const std::wstring& /*storyId*/) {}
    virtual void SyncShelf(const std::wstring&, const std::wstring&, const std::wstring&,
                           const std::wstring&) {}
    virtual void SyncCategory(const std::wstring&, const std::wstring&, const std::wstring&) {}
    virtual void Register() {}
    virtual void QELVOLogin() {}
    virtual void QQLogin() {}
    virtual void SinaMircoBlogLogin() {}
    virtual void OnLoginDone() {}
    virtual void DlgCancel() {}
    virtual void ChangeSource() {}
    virtual void ReaderRefresh() {}
    virtual void ShowMulu() {}
    virtual void SelectChapter(const std::wstring&) {}
    virtual void FillChapterList() {}
    virtual void ScrollChapterList() {}
    virtual void GradeToLogin() {}
    virtual void SearchEx(const std::wstring&) {}
    virtual void ExportBook(const std::wstring&, const std::wstring&) {}
    virtual void ReloadChapterList() {}
    virtual void FullScreen() {}
    virtual void QuitFullScreen() {}
    virtual void EnableRefresh(bool) {}
    // The contents page was handed a book's list, in its first order (a new
    // page or the page on screen filled again).
    virtual void OnListShown() {}
    // The contents page says the order its list is in now (its own order
    // button or the view's Sort turned it).
    virtual void OnListOrder(bool /*reversed*/) {}
};

}  // namespace Korvane
