// Local text files in the reading view: the file's text, escaped, in the
// local reading page (HTML 605), written as "Content_Local.html" into the
// download folder's "LocalRead" folder; its scroll position kept per file
// title in "LocalRead/Scroll.ini".
#include <cwctype>
#include <string_view>
#include <utility>

#include "base/Files.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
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

// A text file by its byte-order mark (UTF-8, UTF-16 little or big endian);
// without one, UTF-8 when the bytes are valid UTF-8 without a NUL, else the
// ANSI code page (936).
std::wstring ReadLocalText(const std::wstring& path) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes) || bytes.empty()) return {};
    const std::string_view all(bytes);
    if (all.substr(0, 3) == "\xEF\xBB\xBF") {
        std::wstring text;
        DecodeUtf8(bytes.data() + 3, bytes.size() - 3, text);
        return text;
    }
    if (all.substr(0, 2) == "\xFF\xFE") return platform::Utf16LeBytesToWide(all.substr(2), false);
    if (all.substr(0, 2) == "\xFE\xFF") {
        std::string swapped(all.substr(2));
        for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return platform::Utf16LeBytesToWide(swapped, false);
    }
    if (bytes.find('\0') == std::string::npos) {
        std::wstring text;
        if (DecodeUtf8(bytes.data(), bytes.size(), text)) {
            // A sequence cut at the end is no UTF-8 file either.
            if (platform::WideToUtf8(text).size() == bytes.size()) return text;
        }
    }
    return AnsiToWide(bytes);
}

// ".txt" in any letter case.
bool IsTextFile(const std::wstring& path) {
    std::wstring extension = GetExtensionOfPath(path);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(towlower(c));
    return extension == L".txt";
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
    if (!IsTextFile(LocalFilePath)) return;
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
                        {L"BodyZoom", FormatPageZoom(input_.Zoom())}});
    const std::wstring path = WriteLocalPage(LocalFolder(), page);
    LoadReadingPosition();
    restoreScroll_ = true;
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
    vScroll_ = std::max(0, platform::IniGetInt(file, section, L"VScroll", 0));
}

void ZRTomelReaderWeb::SaveLocalPosition() {
    const std::wstring file = ScrollFile();
    const std::wstring section = GetFileTitleOfPath(LocalFilePath);
    if (file.empty() || section.empty()) return;
    platform::IniWriteString(file, section, L"HScroll", std::to_wstring(HScroll));
    platform::IniWriteString(file, section, L"VScroll", std::to_wstring(vScroll_));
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
    if (!localFileMode_ || !Shows(kLocalPageName)) return;
    if (!input_.IsSubclassed()) SubclassBrowserWindow(GetHostWindow());
    ApplyLocalSettings();
    if (restoreScroll_) {
        restoreScroll_ = false;
        CallPage(L"setScrollPosition", {std::to_wstring(HScroll), std::to_wstring(vScroll_)});
    }
}

}  // namespace Korvane
