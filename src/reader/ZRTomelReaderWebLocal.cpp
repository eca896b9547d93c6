// Local text files in the reading view: the file's text, escaped, in the
// local reading page (HTML 605), written as "Content_Local.html" into the
// download folder's "LocalRead" folder; its scroll position kept per file
// title in "LocalRead/Scroll.ini".
#include "base/Files.h"
#include "base/RegexHelpers.h"
#include "base/TemplateFill.h"
#include "base/Utf8.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "reader/PageText.h"
#include "reader/ReaderPaths.h"
#include "reader/ZRTomelReaderWeb.h"
#include "sites/CachePage.h"

namespace Korvane {

namespace {

constexpr unsigned kLocalPageTemplate = 605;
const wchar_t kLocalPageName[] = L"Content_Local.html";

std::wstring LocalFolder() {
    const std::wstring download = MCSettings::GetDownloadDir();
    return download.empty() ? std::wstring() : download + L"LocalRead/";
}

std::wstring ScrollFile() {
    const std::wstring folder = LocalFolder();
    return folder.empty() ? std::wstring() : folder + L"Scroll.ini";
}

// A text file in UTF-8 without a byte-order mark, as most text files here
// are, reads as UTF-8; any other file as the text-file reader decodes it
// (byte-order mark, else the ANSI code page).
std::wstring ReadLocalText(const std::wstring& path) {
    std::string bytes;
    if (platform::ReadWholeFile(path, bytes) && !bytes.empty() && bytes[0] != '\xEF' &&
        bytes[0] != '\xFF' && bytes.find('\0') == std::string::npos) {
        std::wstring text;
        if (DecodeUtf8(bytes.data(), bytes.size(), text)) {
            // A sequence cut at the end is no UTF-8 file either.
            std::string back = platform::WideToUtf8(text);
            if (back.size() == bytes.size()) return text;
        }
    }
    return ReadTextFile(path);
}

}  // namespace

std::wstring LoadLocalPageTemplate() {
    const std::string bytes = LoadResourceText(kLocalPageTemplate);
    std::wstring text;
    DecodeUtf8(bytes.data(), bytes.size(), text);
    return text;
}

void ZRTomelReaderWeb::ReadLocalFile(const std::wstring& path) {
    // The file on screen keeps its place before another one opens.
    if (!LocalFilePath.empty() && LocalFilePath != path && Shows(kLocalPageName)) {
        SaveReadingPosition();
    }
    LocalFilePath = path;
    if (Owner) Owner->SetTitle(GetFileTitleOfPath(path));
    BuildLocalPage();
    if (Owner) Owner->EnableRefresh(true);
}

void ZRTomelReaderWeb::BuildLocalPage() {
    if (GetExtensionOfPath(LocalFilePath) != L".txt") return;
    std::wstring text = ReadLocalText(LocalFilePath);
    // A bar of buttons and a link back to a book list that pages saved as
    // text may hold are left out.
    text = RegexReplaceNoCase(text, LR"((?i)<div[^<>]*class="btmBtns">.*?</div>)", L"");
    text =
        RegexReplaceNoCase(text, LR"((?i)\[[^<>]*<a[^<>]*href="[^<>]*">返回书目</a>[^<>]*\])", L"");
    // The file's text is text on the page: escaped, its CR LF pairs as line
    // breaks.
    std::wstring content;
    const std::wstring escaped = HtmlEscape(text);
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == L'\r' && i + 1 < escaped.size() && escaped[i + 1] == L'\n') {
            content += L"<br>";
            ++i;
        } else {
            content += escaped[i];
        }
    }
    const std::wstring page = FillTemplateFields(
        LocalTemplate, {{L"Date", HtmlEscape(GetNowText())},
                        {L"Author", L"本地导入"},
                        {L"SiteName", L"本地导入"},
                        {L"Title", HtmlEscape(GetFileTitleOfPath(LocalFilePath))},
                        {L"Content", content},
                        {L"BodyZoom", FormatPageZoom(Zoom)}});
    const std::wstring path = WriteLocalPage(LocalFolder(), page);
    LoadReadingPosition();
    RestoreScroll = true;
    if (!path.empty() && Owner) Owner->OpenPage(path);
}

std::wstring ZRTomelReaderWeb::WriteLocalPage(const std::wstring& folder,
                                              const std::wstring& page) {
    if (folder.empty() || !PathExists(folder)) return {};
    const std::wstring path = folder + kLocalPageName;
    if (!platform::WriteFileAtomic(path, platform::WideToUtf8(page))) return {};
    return path;
}

void ZRTomelReaderWeb::LoadLocalPosition() {
    const std::wstring file = ScrollFile();
    const std::wstring section = GetFileTitleOfPath(LocalFilePath);
    HScroll = std::max(0, platform::IniGetInt(file, section, L"HScroll", 0));
    VScroll = std::max(0, platform::IniGetInt(file, section, L"VScroll", 0));
}

void ZRTomelReaderWeb::SaveLocalPosition() {
    const std::wstring file = ScrollFile();
    const std::wstring section = GetFileTitleOfPath(LocalFilePath);
    if (file.empty() || section.empty()) return;
    platform::IniWriteString(file, section, L"HScroll", std::to_wstring(HScroll));
    platform::IniWriteString(file, section, L"VScroll", std::to_wstring(VScroll));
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
    // A load that ended without the page's ready call no longer holds back
    // the chapters opened meanwhile.
    if (contentLoading_ && ShowsChapterPage()) OnDocumentReady();
    contentLoading_ = false;
    if (!LocalFileMode || !Shows(kLocalPageName)) return;
    if (!SavedWndProc) SubclassBrowserWindow(GetHostWindow());
    ApplyLocalSettings();
    if (RestoreScroll) {
        RestoreScroll = false;
        CallPage(L"setScrollPosition", {std::to_wstring(HScroll), std::to_wstring(VScroll)});
    }
}

}  // namespace Korvane
