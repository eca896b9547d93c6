// Local text files in the reading view: the file's page (LocalTextPage) is
// written and loaded like any other page, and its place is kept per file.
#include "database/MCBookDataBase.h"
#include "reader/PageText.h"
#include "reader/view/ZRTomelReaderWeb.h"

namespace Korvane {

void ZRTomelReaderWeb::ReadLocalFile(const std::wstring& path) {
    // The file on screen keeps its place before another one opens.
    if (!local_.Path().empty() && local_.Path() != path && Shows(kLocalPageName)) {
        SaveReadingPosition();
    }
    local_.SetPath(path);
    if (Owner) Owner->SetTitle(local_.Title());
    BuildLocalPage();
    if (Owner) Owner->EnableRefresh(true);
}

void ZRTomelReaderWeb::BuildLocalPage() {
    if (!local_.IsTextFile()) return;
    const std::wstring path =
        WriteLocalPage(LocalTextPage::Folder(), local_.BuildPage(input_.Zoom()));
    LoadReadingPosition();
    state_.SetRestoreScroll(true);
    if (!path.empty() && Owner) Owner->OpenPage(path);
}

std::wstring ZRTomelReaderWeb::WriteLocalPage(const std::wstring& folder,
                                              const std::wstring& page) {
    return LocalTextPage::WritePage(folder, page);
}

void ZRTomelReaderWeb::ApplyLocalSettings() {
    // The local page has no bridge: it gets the reading settings as
    // arguments of its functions.
    MCBookDataBase& db = MCBookDataBase::Instance();
    CallPage(L"changetheme", {db.GetColorType()});
    CallPage(L"changeBackColor", {ArgbTextToCss(db.GetBkColor())});
    CallPage(L"changeBgImg", {db.GetBkImage()});
    CallPage(L"changeFontColor", {ArgbTextToCss(db.GetFontColor())});
    CallPage(L"changeFontsize", {db.GetFontSize()});
    CallPage(L"changeFontfamily", {db.GetFontName()});
    CallPage(L"changeRowSpace", {db.GetRowSpace()});
    CallPage(L"changeTxtWidth", {db.GetContentWidth()});
}

void ZRTomelReaderWeb::OnDocumentComplete(ZRBrowserFrame frame, const std::wstring& url) {
    ZRWebBrowser::OnDocumentComplete(frame, url);
    if (frame != GetBrowserFrame()) return;
    recovery_.OnPageLoaded();
    // A load that ended without the page's ready call no longer holds back
    // the chapters opened meanwhile.
    if (contentLoading_ && ShowsChapterPage()) OnDocumentReady();
    contentLoading_ = false;
    if (!state_.LocalFileMode() || !Shows(kLocalPageName)) return;
    if (!input_.IsSubclassed()) SubclassBrowserWindow(GetHostWindow());
    ApplyLocalSettings();
    RestorePlace();
}

}  // namespace Korvane
