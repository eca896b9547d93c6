#include "reader/view/LocalTextPage.h"

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <utility>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/UrlCoding.h"
#include "base/Utf8.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "reader/ReaderPaths.h"
#include "reader/view/ReadingViewInput.h"
#include "sites/CachePage.h"

namespace Korvane {

namespace {

constexpr unsigned kLocalPageTemplate = 605;

std::wstring ScrollFile() {
    const std::wstring folder = LocalTextPage::Folder();
    return folder.empty() ? std::wstring() : folder + L"Scroll.ini";
}

// A text file by its byte-order mark (UTF-8, UTF-16 little or big endian);
// without one, UTF-8 when the bytes are valid UTF-8 without a NUL, else the
// ANSI code page (GB18030).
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
        for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) {
            std::swap(swapped[i], swapped[i + 1]);
        }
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

// The style sheets' folder as a file address: the page is written under the
// download folder, which the user may move anywhere, while the style sheets
// stay in the data folder.
std::wstring StyleFolderUrl() {
    return FileUrlOf(GetDataFolder() + L"css/");
}

}  // namespace

std::wstring LoadLocalPageTemplate() {
    const std::string bytes = LoadResourceText(kLocalPageTemplate);
    std::wstring text;
    DecodeUtf8(bytes.data(), bytes.size(), text);
    return text;
}

LocalTextPage::LocalTextPage() : template_(LoadLocalPageTemplate()) {}

const std::wstring& LocalTextPage::Path() const {
    return path_;
}

void LocalTextPage::SetPath(const std::wstring& path) {
    path_ = path;
}

std::wstring LocalTextPage::Title() const {
    return GetFileTitleOfPath(path_);
}

bool LocalTextPage::IsTextFile() const {
    std::wstring extension = GetExtensionOfPath(path_);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(towlower(c));
    return extension == L".txt";
}

std::wstring LocalTextPage::BuildPage(int zoom) const {
    std::wstring text = ReadLocalText(path_);
    // A bar of buttons and a link back to a book list that pages saved as
    // text may hold are left out.
    text = RegexReplaceNoCase(text, LR"((?i)<div[^<>]*class="btmBtns">.*?</div>)", L"");
    text =
        RegexReplaceNoCase(text, LR"((?i)\[[^<>]*<a[^<>]*href="[^<>]*">返回书目</a>[^<>]*\])", L"");
    // The file's text is text on the page: escaped, each line end (CR LF, LF
    // or a lone CR) a line break.
    std::wstring content;
    const std::wstring escaped = HtmlEscape(text);
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == L'\r' || escaped[i] == L'\n') {
            content += L"<br>";
            if (escaped[i] == L'\r' && i + 1 < escaped.size() && escaped[i + 1] == L'\n') ++i;
        } else {
            content += escaped[i];
        }
    }
    return FillTemplateFields(template_, {{L"Date", HtmlEscape(GetNowText())},
                                          {L"Author", L"本地导入"},
                                          {L"SiteName", L"本地导入"},
                                          {L"Title", HtmlEscape(Title())},
                                          {L"Content", content},
                                          {L"BodyZoom", FormatPageZoom(zoom)},
                                          {L"StyleFolder", StyleFolderUrl()}});
}

std::wstring LocalTextPage::Folder() {
    const std::wstring download = MCSettings::GetDownloadDir();
    return download.empty() ? std::wstring() : download + L"LocalRead/";
}

std::wstring LocalTextPage::WritePage(const std::wstring& folder, const std::wstring& page) {
    if (folder.empty() || !PathExists(folder)) return {};
    const std::wstring path = folder + kLocalPageName;
    if (!platform::WriteFileAtomic(path, platform::WideToUtf8(page))) return {};
    return path;
}

void LocalTextPage::LoadPlace(int& hScroll, int& vScroll) const {
    const std::wstring file = ScrollFile();
    const std::wstring section = Title();
    hScroll = std::max(0, platform::IniGetInt(file, section, L"HScroll", 0));
    vScroll = std::max(0, platform::IniGetInt(file, section, L"VScroll", 0));
}

void LocalTextPage::SavePlace(int hScroll, int vScroll) const {
    const std::wstring file = ScrollFile();
    const std::wstring section = Title();
    if (file.empty() || section.empty()) return;
    platform::IniWriteString(file, section, L"HScroll", std::to_wstring(hScroll));
    platform::IniWriteString(file, section, L"VScroll", std::to_wstring(vScroll));
}

}  // namespace Korvane
