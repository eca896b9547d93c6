// What a page view (ZRTomelWeb) forwards to the window that hosts it: the
// main window, the web dialog, the advertisement and review windows. Every
// operation does nothing unless a host overrides it; "out" texts are filled
// by the host. Calls arrive on the UI thread, from a page's window.external.
#pragma once

#include <string>

namespace Korvane {

class ITomelWeb {
public:
    using Text = const std::wstring&;

    virtual void StartDownLoad(Text /*a*/, Text /*b*/) {}
    virtual void SearchPage() {}
    virtual void ConcernPage() {}
    virtual void StartRead2(Text /*siteId*/, Text /*storyId*/) {}
    virtual void MoveShelf(Text /*a*/, Text /*b*/) {}
    virtual void ExportBook(Text /*siteId*/, Text /*storyId*/) {}
    virtual void SyncBook(Text /*a*/, Text /*b*/) {}
    virtual void GetSearchWords(std::wstring& /*out*/) {}
    virtual void GetLoadingStatus(std::wstring& /*out*/) {}
    virtual void BackPrevious(int /*viewId*/) {}
    virtual void DlgCancel() {}
    virtual void Register() {}
    virtual void QELVOLogin() {}
    virtual void QQLogin() {}
    virtual void SinaMircoBlogLogin() {}
    virtual void OnUserImageSaved() {}
    virtual void StartReadSiteList(Text /*siteId*/, Text /*storyId*/) {}
    virtual void LookBookReview(Text /*bookName*/, Text /*author*/) {}
    virtual void GradeToLogin() {}

protected:
    ~ITomelWeb() = default;
};

}  // namespace Korvane
