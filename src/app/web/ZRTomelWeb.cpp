#include "app/web/ZRTomelWeb.h"

#include <algorithm>
#include <string_view>

#include "app/MCReaderHandOff.h"
#include "app/web/ServiceDownPage.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "database/MCBookDataBase.h"
#include "database/MCBookRecords.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "platform/web/BridgeTrust.h"
#include "service/MCUser.h"
#include "service/ServiceDeploy.h"
#include "service/UserAvatar.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

namespace {

// The control timer that ends the wait for a service page.
constexpr int kServiceWaitTimer = 1;
// How long the page engine may take to come to a service page's request (its
// processes started on a loaded machine) before the service's own wait
// begins anyway.
constexpr std::uint32_t kEngineComesMs = 30000;

constexpr ZRExternalName kNames[] = {
    {L"BookGrade", kTomelWebBookGrade},
    {L"GradeToLogin", kTomelWebGradeToLogin},
    {L"LastReadInfo", kTomelWebLastReadInfo},
    {L"IsInLocalShelf", kTomelWebIsInLocalShelf},
    {L"SyncBook", kTomelWebSyncBook},
    {L"GetSearchWords", kTomelWebGetSearchWords},
    {L"DeleteErrorBook", kTomelWebDeleteErrorBook},
    {L"IsRead", kTomelWebIsRead},
    {L"CancelConcern", kTomelWebCancelConcern},
    {L"ExportBook", kTomelWebExportBook},
    {L"MoveShelf", kTomelWebMoveShelf},
    {L"IsAddShelf", kTomelWebIsAddShelf},
    {L"AddConcern", kTomelWebAddConcern},
    {L"StartRead2", kTomelWebStartRead2},
    {L"ConcernPage", kTomelWebConcernPage},
    {L"SearchPage", kTomelWebSearchPage},
    {L"StartDownLoad", kTomelWebStartDownLoad},
    {L"StartRead", kTomelWebStartRead},
    {L"Browser", kTomelWebBrowser},
    {L"BackPrevious", kTomelWebBackPrevious},
    {L"Login", kTomelWebLogin},
    {L"Register", kTomelWebRegister},
    {L"QQLogin", kTomelWebQQLogin},
    {L"SinaMircoBlogLogin", kTomelWebSinaMircoBlogLogin},
    {L"QELVOLogin", kTomelWebQELVOLogin},
    {L"DlgCancel", kTomelWebDlgCancel},
    {L"SetUserImage", kTomelWebSetUserImage},
    {L"LookBookReview", kTomelWebLookBookReview},
    {L"StartReadSiteList", kTomelWebStartReadSiteList},
    {L"LoadingStatus", kTomelWebLoadingStatus},
    {L"GetResultStoryName", kTomelWebGetResultStoryName},
    {L"GetResultAuthor", kTomelWebGetResultAuthor},
    {L"GetResultLastArticleInfo", kTomelWebGetResultLastArticleInfo},
    {L"GetResultArticleIntro", kTomelWebGetResultArticleIntro},
    {L"GetResultArticleClass", kTomelWebGetResultArticleClass},
    {L"GetResultArticleState", kTomelWebGetResultArticleState},
    {L"GetResultScore", kTomelWebGetResultScore},
    {L"GetResultTotal", kTomelWebGetResultTotal},
    {L"GetResultCover", kTomelWebGetResultCover},
    {L"GetStoryInfo", kTomelWebGetStoryInfo},
};

// Argument `i` of a page call; a missing one reads as undefined (empty text,
// 0).
const ZRScriptValue& Arg(const std::vector<ZRScriptValue>& args, std::size_t i) {
    static const ZRScriptValue none;
    return i < args.size() ? args[i] : none;
}

std::wstring Text(const std::vector<ZRScriptValue>& args, std::size_t i) {
    return Arg(args, i).AsText();
}

// "scheme://host[:port]" of an http or https address, lower case, without
// the scheme's own port; empty for any other address.
std::string WebOriginOf(const std::wstring& url) {
    struct WebScheme {
        std::string_view prefix, ownPort;
    };
    static constexpr WebScheme kSchemes[] = {{"https://", ":443"}, {"http://", ":80"}};
    const std::string text = platform::AsciiLower(platform::WideToUtf8(url));
    for (const WebScheme& scheme : kSchemes) {
        if (text.size() <= scheme.prefix.size() || text.rfind(scheme.prefix, 0) != 0) continue;
        const std::string rest = text.substr(scheme.prefix.size());
        std::string authority = rest.substr(0, rest.find_first_of("/?#\\"));
        if (authority.empty() || authority.find('@') != std::string::npos) return {};
        const std::string_view port = scheme.ownPort;
        if (authority.size() > port.size() &&
            authority.compare(authority.size() - port.size(), port.size(), port) == 0) {
            authority.resize(authority.size() - port.size());
        }
        return std::string(scheme.prefix) + authority;
    }
    return {};
}

// "host[:port]" of an https address, lower case; empty for any other.
std::string HttpsAuthorityOf(const std::wstring& url) {
    const std::string origin = WebOriginOf(url);
    return origin.rfind("https://", 0) == 0 ? origin.substr(8) : std::string();
}

bool IsSignInCall(int id) {
    return id == kTomelWebLogin || id == kTomelWebSetUserImage;
}

// The texts of the story calls (GetResultStoryName to GetResultCover, in
// the order of their ids and of SetStoryInfo's arguments) for the view's
// story record, which stays empty: no page or host gives it one.
const wchar_t* const kEmptyStory[] = {L"", L"", L"", L"", L"", L"连载中", L"0.0", L"0", L""};
static_assert(std::size(kEmptyStory) == kTomelWebGetResultCover - kTomelWebGetResultStoryName + 1);

bool IsReadingCall(int id) {
    return id == kTomelWebStartRead || id == kTomelWebBrowser || id == kTomelWebStartRead2 ||
           id == kTomelWebStartReadSiteList || id == kTomelWebStartDownLoad;
}

}  // namespace

bool IsAccountHostPage(const std::wstring& url) {
    const std::string account = HttpsAuthorityOf(GetAccountPrefix());
    return !account.empty() && HttpsAuthorityOf(url) == account;
}

void TrustServicePages() {
    platform::SetBridgeTrustedHosts(GetTrustedPageHosts());
}

ZRTomelWeb::ZRTomelWeb() = default;
ZRTomelWeb::~ZRTomelWeb() = default;

int ZRTomelWeb::GetClass() const {
    return UICLASS_TOMELWEB;
}

void* ZRTomelWeb::GetInterface(int id) {
    if (id == UICLASS_TOMELWEB || id == UICLASS_WEBBROWSER || id == UICLASS_ACTIVEX ||
        id == UICLASS_CONTROL) {
        return this;
    }
    return nullptr;
}

void ZRTomelWeb::Init() {
    SetExternal(this);
    ZRWebBrowser::Init();
}

MCUser& ZRTomelWeb::TheUser() {
    return user_ ? *user_ : ZRSingleton<MCUser>::Instance();
}

MCBookDataBase& ZRTomelWeb::TheDatabase() {
    return database_ ? *database_ : MCBookDataBase::Instance();
}

bool ZRTomelWeb::GetIdOfName(const std::wstring& name, int* id) {
    return ZRLookupExternalName(kNames, std::size(kNames), ZRNameMatch::NoCase, name, id);
}

struct ZRTomelWeb::BridgeCall {
    int id;
    const std::vector<ZRScriptValue>& args;
    ZRScriptValue* result;

    std::wstring Arg(std::size_t i) const { return Text(args, i); }
    void Answer(std::wstring value) const {
        if (result) *result = ZRScriptValue::FromText(std::move(value));
    }
    void Flag(bool value) const {
        if (result) *result = ZRScriptValue::FromInt(value ? 1 : 0);
    }
};

const std::map<int, ZRTomelWeb::BridgeHandler>& ZRTomelWeb::BridgeHandlers() {
    using View = ZRTomelWeb;
    using Call = BridgeCall;
    const auto nothing = [](View&, const Call&) {};
    const auto readRecord = [](View& view, const Call& call) {
        MCReadRecord record;
        view.TheDatabase().GetHistoryBook(call.Arg(0), call.Arg(1), record);
        if (call.id == kTomelWebLastReadInfo) {
            call.Answer(record.ReadChapterID);
        } else {
            call.Flag(!record.ReadChapterID.empty());
        }
    };
    const auto inShelf = [](View& view, const Call& call) {
        call.Flag(view.TheDatabase().IsInShelfUnlocked(call.Arg(0), call.Arg(1)));
    };
    const auto hostText = [](View& view, const Call& call) {
        if (!call.result) return;
        std::wstring out;
        if (view.sink_ && call.id == kTomelWebGetSearchWords) view.sink_->GetSearchWords(out);
        if (view.sink_ && call.id == kTomelWebLoadingStatus) view.sink_->GetLoadingStatus(out);
        call.Answer(std::move(out));
    };
    const auto emptyStory = [](View&, const Call& call) {
        call.Answer(kEmptyStory[call.id - kTomelWebGetResultStoryName]);
    };
    static const std::map<int, BridgeHandler> handlers = {
        {kTomelWebBookGrade,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->LookBookReview(L"", L"");
         }},
        {kTomelWebGradeToLogin,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->GradeToLogin();
         }},
        {kTomelWebLastReadInfo, readRecord},
        {kTomelWebIsRead, readRecord},
        {kTomelWebIsInLocalShelf, inShelf},
        {kTomelWebIsAddShelf, inShelf},
        {kTomelWebSyncBook,
         [](View& view, const Call& call) {
             if (view.sink_) view.sink_->SyncBook(call.Arg(0), call.Arg(1));
         }},
        {kTomelWebGetSearchWords, hostText},
        {kTomelWebLoadingStatus, hostText},
        {kTomelWebDeleteErrorBook, nothing},
        {kTomelWebCancelConcern, nothing},
        {kTomelWebAddConcern, nothing},
        {kTomelWebExportBook,
         [](View& view, const Call& call) {
             if (view.sink_) view.sink_->ExportBook(call.Arg(0), call.Arg(1));
         }},
        {kTomelWebMoveShelf,
         [](View& view, const Call& call) {
             if (view.sink_) view.sink_->MoveShelf(call.Arg(0), call.Arg(1));
         }},
        {kTomelWebStartRead2,
         [](View& view, const Call& call) {
             if (view.sink_) view.sink_->StartRead2(call.Arg(0), call.Arg(1));
         }},
        {kTomelWebConcernPage,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->ConcernPage();
         }},
        {kTomelWebSearchPage,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->SearchPage();
         }},
        {kTomelWebStartDownLoad,
         [](View& view, const Call& call) {
             if (view.sink_) view.sink_->StartDownLoad(call.Arg(0), call.Arg(1));
         }},
        {kTomelWebStartRead,
         [](View& view, const Call& call) {
             view.StartRead(call.Arg(0), call.Arg(1), std::wstring(), true);
         }},
        {kTomelWebBrowser,
         [](View& view, const Call& call) {
             view.StartRead(call.Arg(0), call.Arg(1), call.Arg(2), false);
         }},
        {kTomelWebBackPrevious,
         [](View& view, const Call&) {
             // "重试" of the page shown when the service could not be
             // reached; the page loads once this call has returned.
             if (view.IsServiceDownShown() && !view.serviceUrl_.empty()) {
                 view.ui_.Post([](ZRTomelWeb& web) { web.NavigateService(web.serviceUrl_); });
                 return;
             }
             // "重试" of the page shown after the engine failed twice.
             if (std::wstring again = view.recovery_.Retry(view); !again.empty()) {
                 view.ui_.Post(
                     [again = std::move(again)](ZRTomelWeb& web) { web.Navigate(again); });
                 return;
             }
             if (view.sink_) view.sink_->BackPrevious(view.GetId());
         }},
        {kTomelWebLogin,
         [](View& view, const Call& call) {
             view.SetUserImage(call.Arg(6));
             view.TheUser().SetUser(call.Arg(0), call.Arg(1), call.Arg(2),
                                    Arg(call.args, 3).AsInt(), Arg(call.args, 4).AsInt(),
                                    Arg(call.args, 5).AsInt());
             if (view.sink_) view.sink_->DlgCancel();
         }},
        {kTomelWebRegister,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->Register();
         }},
        {kTomelWebQQLogin,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->QQLogin();
         }},
        {kTomelWebSinaMircoBlogLogin,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->SinaMircoBlogLogin();
         }},
        {kTomelWebQELVOLogin,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->QELVOLogin();
         }},
        {kTomelWebDlgCancel,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->DlgCancel();
         }},
        {kTomelWebSetUserImage,
         [](View& view, const Call& call) { view.SetUserImage(call.Arg(0)); }},
        {kTomelWebLookBookReview,
         [](View& view, const Call& call) {
             if (view.sink_) view.sink_->LookBookReview(call.Arg(0), call.Arg(1));
         }},
        {kTomelWebStartReadSiteList,
         [](View& view, const Call&) {
             if (view.sink_) view.sink_->StartReadSiteList(L"", L"");
         }},
        {kTomelWebGetResultStoryName, emptyStory},
        {kTomelWebGetResultAuthor, emptyStory},
        {kTomelWebGetResultLastArticleInfo, emptyStory},
        {kTomelWebGetResultArticleIntro, emptyStory},
        {kTomelWebGetResultArticleClass, emptyStory},
        {kTomelWebGetResultArticleState, emptyStory},
        {kTomelWebGetResultScore, emptyStory},
        {kTomelWebGetResultTotal, emptyStory},
        {kTomelWebGetResultCover, emptyStory},
        {kTomelWebGetStoryInfo, [](View& view, const Call&) { view.SendStoryInfo(); }},
    };
    return handlers;
}

std::int32_t ZRTomelWeb::Invoke(int id, std::uint16_t, const std::vector<ZRScriptValue>& args,
                                ZRScriptValue* result) {
    const auto& handlers = BridgeHandlers();
    const auto handler = handlers.find(id);
    if (handler == handlers.end()) return UI_E_NOTIMPL;
    // The page the view shows is the one calling (the bridge answers no
    // other).
    const std::wstring page = GetLocationUrl();
    if (IsSignInCall(id) && !IsAccountHostPage(page)) return UI_E_FAIL;
    if (IsReadingCall(id) && !platform::IsBridgeTrustedUri(platform::WideToUtf8(page))) {
        return UI_E_FAIL;
    }
    handler->second(*this, BridgeCall{id, args, result});
    return UI_S_OK;
}

void ZRTomelWeb::NavigateService(const std::wstring& url) {
    serviceUrl_ = url;
    serviceWaiting_ = true;
    serviceAsked_ = false;
    if (ZRPaintManager* manager = GetManager()) {
        manager->SetTimer(this, kServiceWaitTimer, kEngineComesMs + serviceWaitMs_);
    }
    Navigate(url);
}

void ZRTomelWeb::OnBeforeNavigate2(ZRBrowserFrame frame, const std::wstring& url, long flags,
                                   const std::wstring& targetFrame, bool& cancel) {
    ZRWebBrowser::OnBeforeNavigate2(frame, url, flags, targetFrame, cancel);
    // The engine asks for the page: the service's wait starts now, once per
    // load (a retry of the same load goes on counting).
    if (frame == GetBrowserFrame() && serviceWaiting_ && !serviceAsked_ && !cancel) {
        serviceAsked_ = true;
        if (ZRPaintManager* manager = GetManager()) {
            manager->SetTimer(this, kServiceWaitTimer, serviceWaitMs_);
        }
    }
}

bool ZRTomelWeb::IsServiceDownShown() const {
    return IsServiceDownPage(GetLocationUrl());
}

void ZRTomelWeb::StopServiceWait() {
    serviceWaiting_ = false;
    if (ZRPaintManager* manager = GetManager()) manager->KillTimer(this, kServiceWaitTimer);
}

void ZRTomelWeb::ShowServiceDown() {
    StopServiceWait();
    const std::wstring page = WriteServiceDownPage();
    if (!page.empty()) Navigate(page);
}

void ZRTomelWeb::OnNavigateError(ZRBrowserFrame frame, const std::wstring& url,
                                 const std::wstring& targetFrame, long statusCode, bool& cancel) {
    ZRWebBrowser::OnNavigateError(frame, url, targetFrame, statusCode, cancel);
    if (frame != GetBrowserFrame() || serviceUrl_.empty() || IsServiceDownPage(url)) return;
    // Only the service's own failures: the page being loaded, or a page of
    // the service's own site. Another site's error page is that site's.
    const std::string service = WebOriginOf(serviceUrl_);
    if (!serviceWaiting_ && (service.empty() || WebOriginOf(url) != service)) return;
    // The server's own error body is not shown; our page comes instead, once
    // the engine is done with this navigation.
    cancel = true;
    StopServiceWait();
    ui_.Post([](ZRTomelWeb& view) { view.ShowServiceDown(); });
}

void ZRTomelWeb::OnNavigateComplete2(ZRBrowserFrame frame, const std::wstring& url) {
    ZRWebBrowser::OnNavigateComplete2(frame, url);
    // The page's first bytes have come: the service answers, however long
    // the page then takes to arrive and show.
    if (frame == GetBrowserFrame() && serviceWaiting_ && !IsServiceDownPage(url)) {
        StopServiceWait();
    }
}

void ZRTomelWeb::OnDocumentComplete(ZRBrowserFrame frame, const std::wstring& url) {
    ZRWebBrowser::OnDocumentComplete(frame, url);
    if (frame == GetBrowserFrame()) recovery_.OnPageLoaded();
}

void ZRTomelWeb::OnEngineEnded(platform::EngineEnd reason) {
    recovery_.OnEngineEnded(*this, reason, [this] {
        // A service page that has not begun to arrive is loaded as it was,
        // watched again; any other page shown again.
        if (serviceWaiting_ && !serviceUrl_.empty()) {
            NavigateService(serviceUrl_);
        } else if (!GetLocationUrl().empty()) {
            Reload();
        }
    });
}

void ZRTomelWeb::OnTimer(ZREventMsg& event) {
    if (event.wParam != static_cast<platform::WParam>(kServiceWaitTimer)) {
        ZRWebBrowser::OnTimer(event);
        return;
    }
    if (serviceWaiting_) {
        ShowServiceDown();
    } else {
        StopServiceWait();
    }
}

bool ZRTomelWeb::SetUserImage(const std::wstring& image) {
    // Only a picture replaces the old one, and only whole.
    if (!SaveUserAvatar(GetDataFolder(), image)) return false;
    if (sink_) sink_->OnUserImageSaved();
    return true;
}

void ZRTomelWeb::StartRead(const std::wstring& siteId, const std::wstring& storyId,
                           const std::wstring& chapterId, bool continueReading) {
    // The page's record holds no names: the block carries the book's keys.
    MCReaderHandOff book;
    book.siteId = siteId;
    book.storyId = storyId;
    book.chapterId = chapterId;
    book.continueReading = continueReading;
    book.startOption = L"-read";
    HandBookToReader(book);
}

void ZRTomelWeb::SendStoryInfo() {
    // The browser hands the texts over last first: given in reverse, the
    // page receives them in this order.
    std::vector<std::wstring> texts(std::begin(kEmptyStory), std::end(kEmptyStory));
    std::reverse(texts.begin(), texts.end());
    CallScriptFunction(L"SetStoryInfo", texts);  // a page without it is ignored
}

}  // namespace Korvane
