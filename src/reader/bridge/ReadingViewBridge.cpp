#include "reader/bridge/ReadingViewBridge.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/UrlCoding.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "platform/web/BridgeCodec.h"
#include "reader/PageText.h"
#include "reader/ReaderPaths.h"
#include "reader/view/ReadingViewInput.h"
#include "reader/view/ZRTomelReaderWeb.h"
#include "service/UserAvatar.h"
#include "shared/MCSearchKeyword.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

enum : int {
    kPreviousPage = 300,
    kGoToRead,
    kNextPage,
    kBrowser,
    kStartRead,
    kRowSpace,
    kContentWidth,
    kFontColor,
    kBkColor,
    kBkImage,
    kFontName,
    kFontSize,
    kColorType,
    kAddBookShelf,
    kHomePage,
    kHaveNextButton,
    kSiteURL,
    kSpeed,
    kMuluShow,
    kFullScreen,
    kQuitFullScreen,
    kWaitTime,
    kHaveReadChapterIDs,
    kLoadingStatus,
    kBookGrade,
    kGradeToLogin,
    kDlgCancel,
    kLogin,
    kChangeSource,
    kReaderRefresh,
    kShowMulu,
    kSetUserImage,
    kRegister,
    kQQLogin,
    kSinaMircoBlogLogin,
    kQELVOLogin,
    kSearchEx,
    kExportBook,
    kDocumentReady,
    kReadingSettings,
    kListOrder,
};

// In the order the names are compared.
const ZRExternalName kNames[] = {
    {L"PreviousPage", kPreviousPage},
    {L"ExportBook", kExportBook},
    {L"DocumentReady", kDocumentReady},
    {L"NextPage", kNextPage},
    {L"SearchEx", kSearchEx},
    {L"Browser", kBrowser},
    {L"StartRead", kStartRead},
    {L"RowSpace", kRowSpace},
    {L"ContentWidth", kContentWidth},
    {L"FontColor", kFontColor},
    {L"BkColor", kBkColor},
    {L"BkImage", kBkImage},
    {L"FontName", kFontName},
    {L"FontSize", kFontSize},
    {L"ColorType", kColorType},
    {L"GoToRead", kGoToRead},
    {L"AddBookShelf", kAddBookShelf},
    {L"HomePage", kHomePage},
    {L"HaveNextButton", kHaveNextButton},
    {L"SiteURL", kSiteURL},
    {L"Speed", kSpeed},
    {L"MuluShow", kMuluShow},
    {L"fullScreen", kFullScreen},
    {L"quitFullScreen", kQuitFullScreen},
    {L"WaitTime", kWaitTime},
    {L"HaveReadChapterIDs", kHaveReadChapterIDs},
    {L"LoadingStatus", kLoadingStatus},
    {L"BookGrade", kBookGrade},
    {L"Login", kLogin},
    {L"SetUserImage", kSetUserImage},
    {L"DlgCancel", kDlgCancel},
    {L"ChangeSource", kChangeSource},
    {L"ReaderRefresh", kReaderRefresh},
    {L"ShowMulu", kShowMulu},
    {L"GradeToLogin", kGradeToLogin},
    {L"Register", kRegister},
    {L"QQLogin", kQQLogin},
    {L"SinaMircoBlogLogin", kSinaMircoBlogLogin},
    {L"QELVOLogin", kQELVOLogin},
    {L"ReadingSettings", kReadingSettings},
    {L"ListOrder", kListOrder},
};

using Type = ZRScriptValue::Type;

// The arguments hold at least the kinds given, in order.
bool Has(const std::vector<ZRScriptValue>& args, std::initializer_list<Type> kinds) {
    if (args.size() < kinds.size()) return false;
    size_t i = 0;
    for (Type kind : kinds) {
        if (args[i++].type != kind) return false;
    }
    return true;
}

void SaveUserImage(const std::wstring& text) {
    // The main program's rules: only a PNG image, whole, the user's alone.
    SaveUserAvatar(GetDataFolder(), text);
}

// The text as a JSON string.
std::wstring JsonText(const std::wstring& text) {
    return platform::Utf8ToWide(platform::JsonQuote(std::wstring_view(text)));
}

const wchar_t kFailedContent[] = L"::>_<::，获取内容失败~~\nF5刷新试下看看，或者换个源试试！";

// Comments are removed without passing the text through the ANSI code
// page, so that every character of a chapter survives.
std::wstring WithoutComments(const std::wstring& text) {
    return WithoutHtmlComments(text);
}

std::wstring WithoutBlankControls(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L'\r' && c != L'\n' && c != L'\t') out += c;
    }
    return out;
}

std::wstring Join(const std::vector<std::wstring>& parts, const wchar_t* separator) {
    std::wstring out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

ReadingViewBridge::ReadingViewBridge(ZRTomelReaderWeb& view) : view_(view) {}

std::wstring ReadingViewBridge::ReadingSettingsJson() {
    const std::pair<const wchar_t*, std::wstring> settings[] = {
        {L"ColorType", Db().GetColorType()}, {L"BkColor", ArgbTextToCss(Db().GetBkColor())},
        {L"BkImage", Db().GetBkImage()},     {L"FontColor", ArgbTextToCss(Db().GetFontColor())},
        {L"FontSize", Db().GetFontSize()},   {L"FontName", Db().GetFontName()},
        {L"RowSpace", Db().GetRowSpace()},   {L"ContentWidth", Db().GetContentWidth()},
        {L"MuluShow", Db().GetMuluShow()},
    };
    std::wstring json = L"{";
    for (const auto& [name, value] : settings) {
        if (json.size() > 1) json += L',';
        json += JsonText(name) + L':' + JsonText(value);
    }
    return json + L'}';
}

std::wstring ReadingViewBridge::ChapterForPageJson() const {
    if (!pageTexts_ || view_.IsLoadingShown()) return {};
    std::wstring json = L"[";
    for (const std::wstring* text : {&pageChapterName_, &pageContent_, &PageAuthor, &PageSiteName,
                                     &PageUpdateTime, &PageZoom}) {
        if (json.size() > 1) json += L',';
        json += JsonText(*text);
    }
    return json + L']';
}

bool ReadingViewBridge::GetIdOfName(const std::wstring& name, int* id) const {
    // Only our own pages reach the program: never a site's page, a local
    // file, the error page or a remote page.
    if (!IsOwnPage()) return false;
    return ZRLookupExternalName(kNames, std::size(kNames), ZRNameMatch::NoCaseShorter, name, id);
}

struct ReadingViewBridge::Call {
    ReadingViewBridge& bridge;
    const std::vector<ZRScriptValue>& args;
    ZRScriptValue* result;

    void Text(const std::wstring& value) const {
        if (result) *result = ZRScriptValue::FromText(value);
    }
};

template <void (ITomelReaderWeb::*Operation)()>
bool ReadingViewBridge::ToOwner(ZRTomelReaderWeb& view, Call&) {
    if (ITomelReaderWeb* owner = view.GetOwner()) (owner->*Operation)();
    return true;
}

const std::map<int, ReadingViewBridge::Handler>& ReadingViewBridge::Handlers() {
    using View = ZRTomelReaderWeb;
    // AddBookShelf has a name but no operation.
    static const std::map<int, Handler> handlers = {
        {kPreviousPage, [](View& view, Call&) { return view.PreviousChapter(), true; }},
        {kGoToRead, [](View& view, Call&) { return view.GoToRead(), true; }},
        {kNextPage, [](View& view, Call&) { return view.NextChapter(), true; }},
        {kBrowser,
         [](View& view, Call& call) {
             if (!Has(call.args, {Type::String})) return false;
             if (view.GetOwner()) view.GetOwner()->SetListMode(false);
             view.SetListMode(false);
             view.SetPreferCache(true);
             view.OpenChapter(view.GetSiteID(), view.GetStoryID(), call.args[0].text);
             return true;
         }},
        {kStartRead,
         [](View& view, Call& call) {
             if (!Has(call.args, {Type::String, Type::String})) return false;
             view.StartRead(call.args[0].text, call.args[1].text);
             return true;
         }},
        {kRowSpace, [](View&, Call& call) { return call.Text(Db().GetRowSpace()), true; }},
        {kContentWidth, [](View&, Call& call) { return call.Text(Db().GetContentWidth()), true; }},
        {kFontColor,
         [](View&, Call& call) { return call.Text(ArgbTextToCss(Db().GetFontColor())), true; }},
        {kBkColor,
         [](View&, Call& call) { return call.Text(ArgbTextToCss(Db().GetBkColor())), true; }},
        {kBkImage, [](View&, Call& call) { return call.Text(Db().GetBkImage()), true; }},
        {kFontName, [](View&, Call& call) { return call.Text(Db().GetFontName()), true; }},
        {kFontSize, [](View&, Call& call) { return call.Text(Db().GetFontSize()), true; }},
        {kColorType, [](View&, Call& call) { return call.Text(Db().GetColorType()), true; }},
        {kHomePage, [](View& view, Call&) { return view.ShowChapterList(), true; }},
        {kHaveNextButton,
         [](View& view, Call& call) {
             if (call.result) *call.result = ZRScriptValue::FromBool(view.HasNextChapter());
             return true;
         }},
        {kSiteURL,
         [](View& view, Call& call) {
             return call.Text(UrlEncodeText(view.GetChapterUrl(), true)), true;
         }},
        {kSpeed, [](View&, Call& call) { return call.Text(Db().GetSpeed()), true; }},
        {kMuluShow, [](View&, Call& call) { return call.Text(Db().GetMuluShow()), true; }},
        {kFullScreen, ToOwner<&ITomelReaderWeb::FullScreen>},
        {kQuitFullScreen, ToOwner<&ITomelReaderWeb::QuitFullScreen>},
        {kWaitTime,
         [](View&, Call& call) { return call.Text(Db().GetScrollPageWaitTime()), true; }},
        {kHaveReadChapterIDs,
         [](View& view, Call& call) {
             call.Text(Join(view.GetOpenedChapterIDs(), L","));
             return true;
         }},
        {kLoadingStatus,
         [](View& view, Call& call) { return call.Text(view.GetStoryReader().GetStatus()), true; }},
        {kBookGrade, ToOwner<&ITomelReaderWeb::BookGrade>},
        {kGradeToLogin, ToOwner<&ITomelReaderWeb::GradeToLogin>},
        {kDlgCancel, ToOwner<&ITomelReaderWeb::DlgCancel>},
        {kLogin,
         [](View& view, Call& call) {
             const auto& args = call.args;
             if (!Has(args, {Type::String, Type::String, Type::String, Type::Number, Type::Number,
                             Type::Number, Type::String})) {
                 return false;
             }
             SaveUserImage(args[6].text);
             Db().SaveUser(args[0].text, args[1].text, args[2].text, args[3].AsInt(),
                           args[4].AsInt(), args[5].AsInt());
             if (view.GetOwner()) view.GetOwner()->OnLoginDone();
             return true;
         }},
        {kChangeSource, ToOwner<&ITomelReaderWeb::ChangeSource>},
        {kReaderRefresh, ToOwner<&ITomelReaderWeb::ReaderRefresh>},
        {kShowMulu, ToOwner<&ITomelReaderWeb::ShowMulu>},
        {kSetUserImage,
         [](View&, Call& call) {
             if (!Has(call.args, {Type::String})) return false;
             SaveUserImage(call.args[0].text);
             return true;
         }},
        {kRegister, ToOwner<&ITomelReaderWeb::Register>},
        {kQQLogin, ToOwner<&ITomelReaderWeb::QQLogin>},
        {kSinaMircoBlogLogin, ToOwner<&ITomelReaderWeb::SinaMircoBlogLogin>},
        {kQELVOLogin, ToOwner<&ITomelReaderWeb::QELVOLogin>},
        {kSearchEx,
         [](View& view, Call& call) {
             if (!Has(call.args, {Type::String, Type::String})) return false;
             if (view.GetOwner()) {
                 view.GetOwner()->SearchEx(
                     MakeBookSearchText(call.args[0].text, call.args[1].text));
             }
             return true;
         }},
        {kExportBook,
         [](View& view, Call&) {
             if (view.GetOwner()) view.GetOwner()->ExportBook(view.GetSiteID(), view.GetStoryID());
             return true;
         }},
        {kDocumentReady,
         [](View& view, Call& call) {
             // The chapter page takes a chapter that is read already in its
             // first script, so that its first frame shows the text.
             const std::wstring chapter =
                 view.ShowsChapterPage() ? call.bridge.ChapterForPageJson() : L"";
             if (!chapter.empty()) {
                 call.Text(chapter);
                 call.bridge.pageTookChapter_ = true;
             }
             view.OnDocumentReady();
             return true;
         }},
        {kReadingSettings,
         [](View&, Call& call) { return call.Text(ReadingSettingsJson()), true; }},
        {kListOrder,
         [](View& view, Call& call) {
             // The contents page's list is turned round (true) or in its order.
             if (!Has(call.args, {Type::Bool})) return false;
             if (view.GetOwner()) view.GetOwner()->OnListOrder(call.args[0].boolean);
             return true;
         }},
    };
    return handlers;
}

std::int32_t ReadingViewBridge::Invoke(int id, const std::vector<ZRScriptValue>& args,
                                       ZRScriptValue* result) {
    if (!IsOwnPage()) return UI_E_FAIL;
    const auto& handlers = Handlers();
    const auto handler = handlers.find(id);
    if (handler == handlers.end()) return UI_E_NOTIMPL;
    Call call{*this, args, result};
    return handler->second(view_, call) ? UI_S_OK : UI_E_FAIL;
}

bool ReadingViewBridge::IsOwnPage() const {
    if (TrustsPage && TrustsPage(view_.Location())) return true;
    for (const std::wstring& page :
         {GetContentPagePath(), GetChapterListPagePath(), GetLoadingPagePath()}) {
        if (view_.ShowsPageFile(page)) return true;
    }
    return false;
}

void ReadingViewBridge::SetTrustsPage(std::function<bool(const std::wstring&)> trusts) {
    TrustsPage = std::move(trusts);
}

// ---------------------------------------------------------------- chapter page

void ReadingViewBridge::ReadChapterPage(const std::wstring& path, int zoom) {
    const std::wstring page = ReadTextFile(path);
    pageChapterName_ = UnescapeHeaderValue(ExtractTaggedValue(page, L"ChapterName"));
    PageAuthor = UnescapeHeaderValue(ExtractTaggedValue(page, L"Author"));
    PageUpdateTime = UnescapeHeaderValue(ExtractTaggedValue(page, L"UpdateTime"));
    PageSiteName = UnescapeHeaderValue(ExtractTaggedValue(page, L"SiteName"));
    PageZoom = FormatPageZoom(zoom);
    const std::wstring body = WithoutComments(page);
    pageContent_ = WithoutBlankControls(body).empty()
                       ? std::wstring(kFailedContent)
                       : ChapterHtmlToText(body, path.substr(0, path.rfind(L'/') + 1));
    pageTexts_ = true;
}

void ReadingViewBridge::CallReadbook() {
    view_.CallPage(L"readbook", {pageChapterName_, pageContent_, PageAuthor, PageSiteName,
                                 PageUpdateTime, PageZoom});
}

void ReadingViewBridge::CallReadbookUnlessTaken() {
    if (pageTexts_ && !pageTookChapter_) CallReadbook();
}

void ReadingViewBridge::EndReadyCall() {
    pageTookChapter_ = false;
}

// ---------------------------------------------------------------- contents page

void ReadingViewBridge::ReadListPage(const std::wstring& path) {
    const std::wstring page = ReadTextFile(path);
    ListTitle = UnescapeHeaderValue(ExtractTaggedValue(page, L"ChapterName"));
    ListAuthor = UnescapeHeaderValue(ExtractTaggedValue(page, L"Author"));
    ListSiteName = UnescapeHeaderValue(ExtractTaggedValue(page, L"SiteName"));
    ListContent = ChapterListHtmlToText(WithoutComments(page));
}

void ReadingViewBridge::CallListReadbook(const std::wstring& storedChapter,
                                         const std::vector<std::wstring>& openedChapterIds) {
    view_.CallPage(L"listReadbook",
                   {ListTitle, ListContent, ListAuthor, ListSiteName, storedChapter});
    view_.CallPage(L"SetHaveReadChapterIDs", {Join(openedChapterIds, L",")});
}

}  // namespace Korvane
