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
#include "reader/ZRTomelReaderWeb.h"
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

std::int32_t ZRTomelReaderWeb::Invoke(int id, std::uint16_t, const std::vector<ZRScriptValue>& args,
                                      ZRScriptValue* result) {
    if (!IsOwnPage()) return UI_E_FAIL;
    auto text = [&](const std::wstring& value) {
        if (result) *result = ZRScriptValue::FromText(value);
    };
    switch (id) {
        case kPreviousPage:
            PreviousChapter();
            break;
        case kGoToRead:
            GoToRead();
            break;
        case kNextPage:
            NextChapter();
            break;
        case kBrowser:
            if (!Has(args, {Type::String})) return UI_E_FAIL;
            if (Owner) Owner->SetListMode(false);
            listMode_ = false;
            preferCache_ = true;
            OpenChapter(siteId_, storyId_, args[0].text);
            break;
        case kStartRead:
            if (!Has(args, {Type::String, Type::String})) return UI_E_FAIL;
            StartRead(args[0].text, args[1].text);
            break;
        case kRowSpace:
            text(Db().GetRowSpace());
            break;
        case kContentWidth:
            text(Db().GetContentWidth());
            break;
        case kFontColor:
            text(ArgbTextToCss(Db().GetFontColor()));
            break;
        case kBkColor:
            text(ArgbTextToCss(Db().GetBkColor()));
            break;
        case kBkImage:
            text(Db().GetBkImage());
            break;
        case kFontName:
            text(Db().GetFontName());
            break;
        case kFontSize:
            text(Db().GetFontSize());
            break;
        case kColorType:
            text(Db().GetColorType());
            break;
        case kHomePage:
            ShowChapterList();
            break;
        case kHaveNextButton:
            if (result) *result = ZRScriptValue::FromBool(HasNextChapter());
            break;
        case kSiteURL:
            text(UrlEncodeText(chapterUrl_, true));
            break;
        case kSpeed:
            text(Db().GetSpeed());
            break;
        case kMuluShow:
            text(Db().GetMuluShow());
            break;
        case kFullScreen:
            if (Owner) Owner->FullScreen();
            break;
        case kQuitFullScreen:
            if (Owner) Owner->QuitFullScreen();
            break;
        case kWaitTime:
            text(Db().GetScrollPageWaitTime());
            break;
        case kHaveReadChapterIDs: {
            std::wstring joined;
            for (size_t i = 0; i < openedChapterIds_.size(); ++i) {
                if (i) joined += L',';
                joined += openedChapterIds_[i];
            }
            text(joined);
            break;
        }
        case kLoadingStatus:
            text(storyReader_.GetStatus());
            break;
        case kBookGrade:
            if (Owner) Owner->BookGrade();
            break;
        case kGradeToLogin:
            if (Owner) Owner->GradeToLogin();
            break;
        case kDlgCancel:
            if (Owner) Owner->DlgCancel();
            break;
        case kLogin:
            if (!Has(args, {Type::String, Type::String, Type::String, Type::Number, Type::Number,
                            Type::Number, Type::String})) {
                return UI_E_FAIL;
            }
            SaveUserImage(args[6].text);
            Db().SaveUser(args[0].text, args[1].text, args[2].text, args[3].AsInt(),
                          args[4].AsInt(), args[5].AsInt());
            if (Owner) Owner->OnLoginDone();
            break;
        case kChangeSource:
            if (Owner) Owner->ChangeSource();
            break;
        case kReaderRefresh:
            if (Owner) Owner->ReaderRefresh();
            break;
        case kShowMulu:
            if (Owner) Owner->ShowMulu();
            break;
        case kSetUserImage:
            if (!Has(args, {Type::String})) return UI_E_FAIL;
            SaveUserImage(args[0].text);
            break;
        case kRegister:
            if (Owner) Owner->Register();
            break;
        case kQQLogin:
            if (Owner) Owner->QQLogin();
            break;
        case kSinaMircoBlogLogin:
            if (Owner) Owner->SinaMircoBlogLogin();
            break;
        case kQELVOLogin:
            if (Owner) Owner->QELVOLogin();
            break;
        case kSearchEx: {
            if (!Has(args, {Type::String, Type::String})) return UI_E_FAIL;
            if (Owner) Owner->SearchEx(MakeBookSearchText(args[0].text, args[1].text));
            break;
        }
        case kExportBook:
            if (Owner) Owner->ExportBook(siteId_, storyId_);
            break;
        case kDocumentReady: {
            // The chapter page takes a chapter that is read already in its
            // first script, so that its first frame shows the text.
            const std::wstring chapter = ShowsChapterPage() ? ChapterForPageJson() : L"";
            if (!chapter.empty()) {
                text(chapter);
                pageTookChapter_ = true;
            }
            OnDocumentReady();
            break;
        }
        case kReadingSettings:
            text(ReadingSettingsJson());
            break;
        default:  // AddBookShelf has a name but no operation
            return UI_E_NOTIMPL;
    }
    return UI_S_OK;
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
