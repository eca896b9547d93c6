// The reading view's window.external: 40 names, matched in a fixed order
// without regard to case over the length of the shorter text, answered only
// for the view's own pages; and the reading settings the owner changes
// through the view.
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "platform/web/BridgeCodec.h"
#include "reader/PageText.h"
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

}  // namespace

std::wstring ZRTomelReaderWeb::ReadingSettingsJson() const {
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

std::wstring ZRTomelReaderWeb::ChapterForPageJson() const {
    if (!pageTexts_ || loadingShown_) return {};
    std::wstring json = L"[";
    for (const std::wstring* text : {&pageChapterName_, &pageContent_, &PageAuthor, &PageSiteName,
                                     &PageUpdateTime, &PageZoom}) {
        if (json.size() > 1) json += L',';
        json += JsonText(*text);
    }
    return json + L']';
}

bool ZRTomelReaderWeb::GetIdOfName(const std::wstring& name, int* id) {
    // Only our own pages reach the program: never a site's page, a local
    // file, the error page or a remote page.
    if (!IsOwnPage()) return false;
    return ZRLookupExternalName(kNames, std::size(kNames), ZRNameMatch::NoCaseShorter, name, id);
}

struct ZRTomelReaderWeb::BridgeCall {
    const std::vector<ZRScriptValue>& args;
    ZRScriptValue* result;

    void Text(const std::wstring& value) const {
        if (result) *result = ZRScriptValue::FromText(value);
    }
};

const std::map<int, ZRTomelReaderWeb::BridgeHandler>& ZRTomelReaderWeb::BridgeHandlers() {
    using View = ZRTomelReaderWeb;
    using Call = BridgeCall;
    // AddBookShelf has a name but no operation.
    static const std::map<int, BridgeHandler> handlers = {
        {kPreviousPage, [](View& view, Call&) { return view.PreviousChapter(), true; }},
        {kGoToRead, [](View& view, Call&) { return view.GoToRead(), true; }},
        {kNextPage, [](View& view, Call&) { return view.NextChapter(), true; }},
        {kBrowser,
         [](View& view, Call& call) {
             if (!Has(call.args, {Type::String})) return false;
             if (view.Owner) view.Owner->SetListMode(false);
             view.listMode_ = false;
             view.preferCache_ = true;
             view.OpenChapter(view.siteId_, view.storyId_, call.args[0].text);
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
             return call.Text(UrlEncodeText(view.chapterUrl_, true)), true;
         }},
        {kSpeed, [](View&, Call& call) { return call.Text(Db().GetSpeed()), true; }},
        {kMuluShow, [](View&, Call& call) { return call.Text(Db().GetMuluShow()), true; }},
        {kFullScreen,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->FullScreen();
             return true;
         }},
        {kQuitFullScreen,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->QuitFullScreen();
             return true;
         }},
        {kWaitTime,
         [](View&, Call& call) { return call.Text(Db().GetScrollPageWaitTime()), true; }},
        {kHaveReadChapterIDs,
         [](View& view, Call& call) {
             std::wstring joined;
             for (size_t i = 0; i < view.openedChapterIds_.size(); ++i) {
                 if (i) joined += L',';
                 joined += view.openedChapterIds_[i];
             }
             call.Text(joined);
             return true;
         }},
        {kLoadingStatus,
         [](View& view, Call& call) { return call.Text(view.storyReader_.GetStatus()), true; }},
        {kBookGrade,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->BookGrade();
             return true;
         }},
        {kGradeToLogin,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->GradeToLogin();
             return true;
         }},
        {kDlgCancel,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->DlgCancel();
             return true;
         }},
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
             if (view.Owner) view.Owner->OnLoginDone();
             return true;
         }},
        {kChangeSource,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->ChangeSource();
             return true;
         }},
        {kReaderRefresh,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->ReaderRefresh();
             return true;
         }},
        {kShowMulu,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->ShowMulu();
             return true;
         }},
        {kSetUserImage,
         [](View&, Call& call) {
             if (!Has(call.args, {Type::String})) return false;
             SaveUserImage(call.args[0].text);
             return true;
         }},
        {kRegister,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->Register();
             return true;
         }},
        {kQQLogin,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->QQLogin();
             return true;
         }},
        {kSinaMircoBlogLogin,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->SinaMircoBlogLogin();
             return true;
         }},
        {kQELVOLogin,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->QELVOLogin();
             return true;
         }},
        {kSearchEx,
         [](View& view, Call& call) {
             if (!Has(call.args, {Type::String, Type::String})) return false;
             if (view.Owner) {
                 view.Owner->SearchEx(MakeBookSearchText(call.args[0].text, call.args[1].text));
             }
             return true;
         }},
        {kExportBook,
         [](View& view, Call&) {
             if (view.Owner) view.Owner->ExportBook(view.siteId_, view.storyId_);
             return true;
         }},
        {kDocumentReady,
         [](View& view, Call& call) {
             // The chapter page takes a chapter that is read already in its
             // first script, so that its first frame shows the text.
             const std::wstring chapter = view.ShowsChapterPage() ? view.ChapterForPageJson() : L"";
             if (!chapter.empty()) {
                 call.Text(chapter);
                 view.pageTookChapter_ = true;
             }
             view.OnDocumentReady();
             return true;
         }},
        {kReadingSettings,
         [](View& view, Call& call) { return call.Text(view.ReadingSettingsJson()), true; }},
    };
    return handlers;
}

std::int32_t ZRTomelReaderWeb::Invoke(int id, std::uint16_t, const std::vector<ZRScriptValue>& args,
                                      ZRScriptValue* result) {
    if (!IsOwnPage()) return UI_E_FAIL;
    const auto& handlers = BridgeHandlers();
    const auto handler = handlers.find(id);
    if (handler == handlers.end()) return UI_E_NOTIMPL;
    BridgeCall call{args, result};
    return handler->second(*this, call) ? UI_S_OK : UI_E_FAIL;
}

// ---------------------------------------------------------------- settings

void ZRTomelReaderWeb::SetSpeed(const std::wstring& value) {
    Db().SetSpeed(value);
    // The local page has no bridge to read the speed from.
    CallPage(L"changeSpeed",
             localFileMode_ ? std::vector<std::wstring>{value} : std::vector<std::wstring>{});
}
void ZRTomelReaderWeb::SetScrollPageWaitTime(const std::wstring& value) {
    Db().SetScrollPageWaitTime(value);
}
void ZRTomelReaderWeb::SetFontSize(const std::wstring& value) {
    Db().SetFontSize(value);
    CallPage(L"changeFontsize", {value, L"0"});
}
void ZRTomelReaderWeb::SetFontName(const std::wstring& value) {
    Db().SetFontName(value);
    CallPage(L"changeFontfamily", {value, L"0"});
}
void ZRTomelReaderWeb::SetColorType(const std::wstring& value) {
    Db().SetColorType(value);
    CallPage(L"changetheme", {value, L"0"});
}
void ZRTomelReaderWeb::SetBkColor(const std::wstring& value) {
    Db().SetBkColor(value);
    CallPage(L"changeBackColor", {ArgbTextToCss(value), L"0"});
}
void ZRTomelReaderWeb::SetBkImage(const std::wstring& value) {
    Db().SetBkImage(value);
    CallPage(L"changeBgImg", {value, L"0"});
}
void ZRTomelReaderWeb::SetFontColor(const std::wstring& value) {
    Db().SetFontColor(value);
    CallPage(L"changeFontColor", {ArgbTextToCss(value), L"0"});
}
void ZRTomelReaderWeb::SetRowSpace(const std::wstring& value) {
    Db().SetRowSpace(value);
    CallPage(L"changeRowSpace", {value, L"0"});
}
void ZRTomelReaderWeb::SetContentWidth(const std::wstring& value) {
    Db().SetContentWidth(value);
    CallPage(L"changeTxtWidth", {value, L"0"});
}
void ZRTomelReaderWeb::SetMuluShow(const std::wstring& value) {
    Db().SetMuluShow(value);
    CallPage(L"changelist", {value});
}
void ZRTomelReaderWeb::Sort() {
    CallPage(L"sort", {});
}

}  // namespace Korvane
