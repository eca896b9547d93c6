// The page view of the service's and the resource pack's interactive pages:
// the history page's view, the web dialog's sign-in and account pages, the
// advertisement and the review pages. Pages call the program through forty
// window.external names (300-339): the view answers the database look-ups,
// the user's picture, the sign-in and the hand-off of a book to the reader
// itself, and forwards the rest to its host's ITomelWeb.
//
// Who may call what: the bridge answers only our own pages and the
// configured service and account hosts over HTTPS; on top of that, the calls
// that sign in ("Login", "SetUserImage") are taken only from the account
// host's HTTPS pages, and the calls that start reading only from pages the
// bridge trusts (checked again here, against the page the view shows).
//
// A service page loaded with NavigateService never leaves the view blank or
// showing the server's error body: when the service cannot be reached,
// answers a page with an error status, or has sent nothing of the page
// within ServiceWaitMs of the page engine asking for it (the engine's own
// start is not the service's), the view shows the program's own page saying so,
// whose "重试" loads the service page again. A page whose first bytes have
// come is left to load and show however long it takes; the failure of a
// link off the service (another site's page) is no failure of the service.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/web/ITomelWeb.h"
#include "app/web/MCPageRecovery.h"
#include "ui/core/ZRUiLink.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane {

class MCBookDataBase;
class MCUser;

// window.external names of the page view.
enum ZRTomelWebId {
    kTomelWebBookGrade = 300,
    kTomelWebGradeToLogin = 301,
    kTomelWebLastReadInfo = 302,
    kTomelWebIsInLocalShelf = 303,
    kTomelWebSyncBook = 304,
    kTomelWebGetSearchWords = 305,
    kTomelWebDeleteErrorBook = 306,
    kTomelWebIsRead = 307,
    kTomelWebCancelConcern = 308,
    kTomelWebExportBook = 309,
    kTomelWebMoveShelf = 310,
    kTomelWebIsAddShelf = 311,
    kTomelWebAddConcern = 312,
    kTomelWebStartRead2 = 313,
    kTomelWebConcernPage = 314,
    kTomelWebSearchPage = 315,
    kTomelWebStartDownLoad = 316,
    kTomelWebStartRead = 317,
    kTomelWebBrowser = 318,
    kTomelWebBackPrevious = 319,
    kTomelWebLogin = 320,
    kTomelWebRegister = 321,
    kTomelWebQQLogin = 322,
    kTomelWebSinaMircoBlogLogin = 323,
    kTomelWebQELVOLogin = 324,
    kTomelWebDlgCancel = 325,
    kTomelWebSetUserImage = 326,
    kTomelWebLookBookReview = 327,
    kTomelWebStartReadSiteList = 328,
    kTomelWebLoadingStatus = 329,
    kTomelWebGetResultStoryName = 330,
    kTomelWebGetResultAuthor = 331,
    kTomelWebGetResultLastArticleInfo = 332,
    kTomelWebGetResultArticleIntro = 333,
    kTomelWebGetResultArticleClass = 334,
    kTomelWebGetResultArticleState = 335,
    kTomelWebGetResultScore = 336,
    kTomelWebGetResultTotal = 337,
    kTomelWebGetResultCover = 338,
    kTomelWebGetStoryInfo = 339,
};

// Whether a page address is one of the account host's HTTPS pages (the
// host and port of the configured account address, whose scheme must be
// https).
bool IsAccountHostPage(const std::wstring& url);

// Lets the web views' bridge answer the configured service and account
// hosts' HTTPS pages (besides the program's own files). Run at start-up.
void TrustServicePages();

class ZRTomelWeb : public ZRWebBrowser, public IZRExternal {
public:
    static constexpr int kClassId = UICLASS_TOMELWEB;

    ZRTomelWeb();
    ~ZRTomelWeb() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override;

    bool GetIdOfName(const std::wstring& name, int* id) override;
    std::int32_t Invoke(int id, std::uint16_t flags, const std::vector<ZRScriptValue>& arguments,
                        ZRScriptValue* result) override;

    void OnNavigateError(ZRBrowserFrame frame, const std::wstring& url,
                         const std::wstring& targetFrame, long statusCode, bool& cancel) override;
    void OnBeforeNavigate2(ZRBrowserFrame frame, const std::wstring& url, long flags,
                           const std::wstring& targetFrame, bool& cancel) override;
    void OnNavigateComplete2(ZRBrowserFrame frame, const std::wstring& url) override;
    void OnDocumentComplete(ZRBrowserFrame frame, const std::wstring& url) override;
    // The page engine ended: the page loads again (a service page still on
    // its way as NavigateService loads it), once; ended again soon after, the
    // page saying it could not be shown, whose "重试" loads it again
    // (MCPageRecovery).
    void OnEngineEnded(platform::EngineEnd reason) override;
    void OnTimer(ZREventMsg& event) override;

    // Loads a page of the service, watched as described above.
    void NavigateService(const std::wstring& url);
    // Whether the view shows the page that says the service cannot be
    // reached.
    bool IsServiceDownShown() const;
    // How long the service may take to send the first bytes of a page,
    // counted from when the page engine asks for it, before the view gives
    // up on it (10 s unless set).
    void SetServiceWaitMs(std::uint32_t ms) { serviceWaitMs_ = ms; }

    // Saves a Base64 PNG as "user.png" in the data folder (through a
    // temporary file); true when it was written. Anything but a PNG image
    // leaves the old picture.
    bool SetUserImage(const std::wstring& image);
    // Hands the book to the reader: the hand-off block filled, the reader
    // told (or started with "-read"). continueReading: from where the user
    // stopped.
    void StartRead(const std::wstring& siteId, const std::wstring& storyId,
                   const std::wstring& chapterId, bool continueReading);
    // Calls the page's "SetStoryInfo" with the story record (the view holds
    // none: the texts of an empty one).
    void SendStoryInfo();

    // The host; not owned. Calls before it is set do nothing.
    void SetSink(ITomelWeb* sink) { sink_ = sink; }
    // The account and the database; null: the program's own.
    void SetUser(MCUser* user) { user_ = user; }
    void SetDatabase(MCBookDataBase* database) { database_ = database; }

private:
    // One call of the page's window.external (ZRTomelWeb.cpp).
    struct BridgeCall;
    using BridgeHandler = void (*)(ZRTomelWeb& view, const BridgeCall& call);
    // The page's operations by dispatch id.
    static const std::map<int, BridgeHandler>& BridgeHandlers();
    MCUser& TheUser();
    MCBookDataBase& TheDatabase();
    void ShowServiceDown();
    void StopServiceWait();

    ITomelWeb* sink_ = nullptr;
    MCUser* user_ = nullptr;
    MCBookDataBase* database_ = nullptr;
    std::uint32_t serviceWaitMs_ = 10000;

    // The service page last loaded with NavigateService (what "重试" loads);
    // empty when the view shows no service page.
    std::wstring serviceUrl_;
    // A service page is loading and nothing of it has come yet.
    bool serviceWaiting_ = false;
    // The engine has asked for that page: the service's wait runs.
    bool serviceAsked_ = false;
    MCPageRecovery recovery_;
    // Loads are started after the event or call in progress has returned.
    ZRUiLink<ZRTomelWeb> ui_{this};
};

}  // namespace Korvane
