#include "service/ServiceRequests.h"

#include "base/Md5.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"
#include "base/http/HostTag.h"
#include "base/http/MCWinHttp.h"
#include "platform/core/Text.h"
#include "service/RequestToken.h"
#include "service/ServiceDeploy.h"
#include "service/StaticAddress.h"

namespace Korvane {
namespace {

// Every value goes into an address percent-encoded as UTF-8, so that no
// character of it ('#', '&', '+', '|', ...) can end the value, start another
// one or be taken for the start of a form body.
std::wstring Enc(const std::wstring& text) {
    return UrlEncodeText(text, true);
}

template <class... Args>
std::wstring Api(const wchar_t* pathTemplate, const Args&... args) {
    return GetServicePrefix() + FormatString(pathTemplate, args...);
}

// A request signed for a user: the template's last two values are the time
// text and the token.
template <class... Args>
std::wstring Signed(const wchar_t* pathTemplate, const std::wstring& userId, const Args&... args) {
    const std::wstring time = GetRequestTimeText();
    return Api(pathTemplate, args..., Enc(time), Enc(MakeRequestToken(userId, time)));
}

template <class... Args>
std::wstring Account(const wchar_t* pathTemplate, const Args&... args) {
    return GetAccountPrefix() + FormatString(pathTemplate, args...);
}

}  // namespace

MCWinHttp* NewServiceRequest(IWinHttp* sink, std::int32_t requestType) {
    auto* request = new MCWinHttp(sink);
    request->SetHostTag(GetHostTag());
    request->SetRequestType(requestType);
    request->SetRetryLimit(0);
    return request;
}

std::wstring StaticDomainUrl() {
    return Api(L"/pc/static_domain/");
}

std::wstring FetchStaticDomain() {
    MCWinHttp request;
    request.SetAutoFinish(false);
    request.SetHostTag(GetHostTag());
    if (!request.Run(StaticDomainUrl(), std::wstring())) return {};
    return StaticDomainFromBody(request.GetBodyTextView());
}

std::wstring StaticDomainFromBody(std::string_view body) {
    body = body.substr(0, body.find('\0'));
    static constexpr std::string_view kScheme = "http://";
    if (platform::AsciiLower(std::string(body.substr(0, kScheme.size()))) != kScheme) return {};
    const std::size_t end = body.find_last_not_of(" \r\t\n");
    body = body.substr(0, end + 1);
    // A character of the ANSI code page takes one or two bytes: more than
    // twice the bound in bytes is more than the bound in characters.
    if (body.size() > 2 * kMaxStaticAddressLength) return {};
    return KeptStaticAddress(AnsiToWide(std::string(body)));
}

std::wstring InstallStatUrl(const std::wstring& action, const std::wstring& version,
                            const std::wstring& channel, const std::wstring& device,
                            std::int64_t unixTime) {
    return Api(L"/ad/install?channel=PC&action=%s&version=%s&ad=%s&device=%s&%d", Enc(action),
               Enc(version), Enc(channel), Enc(device), unixTime);
}

std::wstring PopIndexUrl(const std::wstring& userId, bool atStart) {
    std::wstring suffix;
    if (!userId.empty()) {
        suffix = L"?user_id=" + Enc(userId) + (atStart ? L"&start=true" : L"");
    } else if (atStart) {
        suffix = L"?start=true";
    }
    return GetServicePrefix() + L"/pc/pop/index" + suffix;
}

std::wstring GetSettingUrl(const std::wstring& userId) {
    return Api(L"/pc/profileSetting/getSetting?uid=%s", Enc(userId));
}

std::wstring GetCategoryUrl(const std::wstring& userId) {
    return Signed(L"/pc/PcInf/GetCategory?user_id=%s&time=%s&token=%s", userId, Enc(userId));
}

std::wstring GetBookselfUrl(const std::wstring& userId) {
    return Signed(L"/pc/PcInf/GetBookself?user_id=%s&time=%s&token=%s", userId, Enc(userId));
}

std::wstring GetHistoryUrl(const std::wstring& userId) {
    return Signed(L"/pc/history/get?user_id=%s&time=%s&token=%s", userId, Enc(userId));
}

std::wstring AddCategoryUrl(const std::wstring& userId, const MCCategoryRecord& category) {
    return Signed(L"/pc/PcInf/AddCategory?user_id=%s&name=%s&data=%s&time=%s&token=%s", userId,
                  Enc(userId), Enc(category.CategoryName), MakeCategoryData(category).Encode());
}

std::wstring DelCategoryUrl(const std::wstring& userId, const std::wstring& categoryName) {
    return Signed(L"/pc/pcInf/DelCategory?user_id=%s&cate_name=%s&time=%s&token=%s", userId,
                  Enc(userId), Enc(categoryName));
}

std::wstring AddHistoryUrl(const std::wstring& userId, const MCBookRecord& book) {
    return Signed(
        L"/pc/history/add|user_id=%s&book_name=%s&author=%s&from_site=%s&top_domain=%s"
        L"&conver_img=%s&desc=%s&last_chapter_title=%s&book_status=%s&data=%s&time=%s"
        L"&token=%s",
        userId, Enc(userId), Enc(book.StoryName), Enc(book.StoryAuthor), Enc(book.SiteName),
        Enc(book.SiteID), Enc(book.StoryPic), Enc(book.StoryIntro), Enc(book.StoryLastInfo),
        std::wstring(book.StoryState == 1 ? L"1" : L"2"), MakeHistoryRecordData(book).Encode());
}

std::wstring DelHistoryUrl(const std::wstring& userId, const MCBookRecord& book) {
    return Signed(
        L"/pc/history/delete?book_name=%s&author=%s&from_site=%s&user_id=%s&time=%s"
        L"&token=%s",
        userId, Enc(book.StoryName), Enc(book.StoryAuthor), Enc(book.SiteName), Enc(userId));
}

std::wstring TruncateHistoryUrl(const std::wstring& userId) {
    return Signed(L"/pc/history/truncate?user_id=%s&time=%s&token=%s", userId, Enc(userId));
}

std::wstring AddBookUrl(const MCBookRecord& book) {
    const std::wstring time = GetRequestTimeText();
    const std::wstring token =
        Md5HexOfString(time + book.SiteName + book.StoryName + book.StoryAuthor + GetRequestSalt());
    return Api(
        L"/pc/book/add|sitename=%s&top_domain=%s&book_name=%s&author=%s&cover_img=%s"
        L"&intro=%s&last_chapter_title=%s&category_name=%s&time=%s&token=%s",
        Enc(book.SiteName), Enc(book.SiteID), Enc(book.StoryName), Enc(book.StoryAuthor),
        Enc(book.StoryPic), Enc(book.StoryIntro), Enc(book.StoryLastInfo), Enc(book.StoryClass),
        Enc(time), Enc(token));
}

std::wstring HotBooksUrl() {
    return Api(L"/pc/PcInf/hotBooks");
}

std::wstring BookRelationsUrl(const std::wstring& bookName) {
    return Api(L"/pc/bookRelations/getbookrelations?book_name=%s&author=%s", Enc(bookName),
               std::wstring());
}

std::wstring KeywordBooksUrl(const std::wstring& keyword) {
    return Api(L"/pc/PcInf/GetBoolistBykword?kword=%s", Enc(keyword));
}

std::wstring StartPageRequestUrl(const std::wstring& path) {
    // A GET: a '|' of the page's path must not become a form body.
    return GetOnlyAddress(GetServicePrefix() + path);
}

std::wstring GetOnlyAddress(const std::wstring& address) {
    std::wstring out;
    out.reserve(address.size());
    for (wchar_t c : address) {
        if (c == L'|') {
            out += L"%7C";
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring UserInfoUrl(const std::wstring& userId, const std::wstring& loginKey) {
    return Api(L"/interface/NoLogin_userinfo?id=%s&loginkey=%s", Enc(userId), Enc(loginKey));
}

std::wstring ProgramUpgradeUrl(const std::wstring& version) {
    return Api(L"/pc/upgrade/pc/?v=%s", Enc(version));
}

std::wstring PackUpgradeUrl(std::int32_t packVersion) {
    return Api(L"/pc/upgrade/model/?v=%d", packVersion);
}

std::wstring SaveSettingUrl(const std::wstring& userId, const MCReadingSettings& settings) {
    return Api(L"/pc/profileSetting/saveSetting?uid=%s&pc_setting=%s", Enc(userId),
               MakeReadingSettingsData(settings).Encode());
}

std::wstring AddBookselfUrl(const std::wstring& userId, const MCBookRecord& book) {
    return Signed(
        L"/pc/PcInf/AddBookself?user_id=%s&site_id=%s&book_id=%s&data=%s&time=%s"
        L"&token=%s",
        userId, Enc(userId), Enc(book.SiteID), Enc(book.StoryID),
        MakeShelfRecordData(book).Encode());
}

std::wstring LoginPageUrl() {
    return Account(L"/pc/login/index/");
}

std::wstring RegisterPageUrl() {
    return Account(L"/pc/register/index/");
}

std::wstring AvatarPageUrl(const std::wstring& userId) {
    const std::wstring time = GetRequestTimeText();
    return Account(L"/pc/avatar/index?uid=%s&time=%s&token=%s", Enc(userId), Enc(time),
                   Enc(MakeRequestToken(userId, time)));
}

std::wstring ChangePasswordPageUrl(const std::wstring& userId) {
    const std::wstring time = GetRequestTimeText();
    return Account(L"/pc/changeprofile/password/?user_id=%s&time=%s&token=%s", Enc(userId),
                   Enc(time), Enc(MakeRequestToken(userId, time)));
}

std::wstring ChangeProfilePageUrl(const std::wstring& userId) {
    const std::wstring time = GetRequestTimeText();
    return Account(L"/pc/changeprofile/profile/?user_id=%s&time=%s&token=%s", Enc(userId),
                   Enc(time), Enc(MakeRequestToken(userId, time)));
}

std::wstring BookReviewPageUrl(const std::wstring& bookName, const std::wstring& author,
                               const std::wstring& userId) {
    return Account(L"/bookComment/pinlun?book_name=%s&author=%s&uid=%s", Enc(bookName), Enc(author),
                   Enc(userId));
}

std::wstring ErrorReportPageUrl(const std::wstring& pageUrl, const std::wstring& version) {
    return GetProductSitePrefix() +
           FormatString(L"/help/cuowu?url=%s&v=%s", Enc(pageUrl), Enc(version));
}

}  // namespace Korvane
