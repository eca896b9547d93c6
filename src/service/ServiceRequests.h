// The requests of the product's web service: each address built from its
// template after the service prefix (GetServicePrefix), with the
// parameters in their order and the wire names as the service spells them.
//
// Values: every value is UrlEncodeText of its UTF-8 bytes (the JSON bodies
// are encoded by MCJsonBody::Encode), so no value can cut another, add one
// or reach past a "|"; signed requests carry the fixed time text and
// MakeRequestToken of the user id. A POST address holds a "|" of its
// template: MCWinHttp sends the part after it as the form body.
//
// Every API request carries the host tag (NewServiceRequest); the archive
// downloads whose addresses come from a reply (site database, resource
// pack) carry an empty one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/MCBookRecords.h"
#include "service/MCJsonBody.h"

namespace Korvane {

class IWinHttp;
class MCWinHttp;

// A new request for the service API: host tag set (GetHostTag), request
// type stored, no retries. Start it through MCWinHttpManager::Start.
MCWinHttp* NewServiceRequest(IWinHttp* sink, std::int32_t requestType);

// 1. "/pc/static_domain/". The address kept from its body (ANSI, up to its
// first NUL byte): the body when it starts with "http://" (any case) and
// passes KeptStaticAddress, else empty. A body too long to be such an
// address is refused as bytes, before it is converted or copied.
// FetchStaticDomain asks synchronously on the calling thread.
std::wstring StaticDomainUrl();
std::wstring StaticDomainFromBody(std::string_view body);
std::wstring FetchStaticDomain();

// 2. Install statistics: action "RUN", the program version, the set.ini
// channel, the device identifier and the current time in seconds.
std::wstring InstallStatUrl(const std::wstring& action, const std::wstring& version,
                            const std::wstring& channel, const std::wstring& device,
                            std::int64_t unixTime);
// 3. The notice page; at start-up with "start=true".
std::wstring PopIndexUrl(const std::wstring& userId, bool atStart);
// 4. The user's reading settings.
std::wstring GetSettingUrl(const std::wstring& userId);
// 5, 6, 7. The user's categories, bookshelf and reading history (signed).
std::wstring GetCategoryUrl(const std::wstring& userId);
std::wstring GetBookselfUrl(const std::wstring& userId);
std::wstring GetHistoryUrl(const std::wstring& userId);
// 8. Adds a category: its name, CategoryData as "data" (signed).
std::wstring AddCategoryUrl(const std::wstring& userId, const MCCategoryRecord& category);
// 9. Deletes a category by its name (signed).
std::wstring DelCategoryUrl(const std::wstring& userId, const std::wstring& categoryName);
// 10. Adds or changes a history and shelf record (POST, signed).
std::wstring AddHistoryUrl(const std::wstring& userId, const MCBookRecord& book);
// 11. Deletes a history record by name, author and site name (signed).
std::wstring DelHistoryUrl(const std::wstring& userId, const MCBookRecord& book);
// 12. Empties the user's history (signed).
std::wstring TruncateHistoryUrl(const std::wstring& userId);
// 13. Uploads a book found on a novel site (POST); its token is the MD5 of
// time + site name + book name + author + salt.
std::wstring AddBookUrl(const MCBookRecord& book);
// 14. Hot books.
std::wstring HotBooksUrl();
// 15. Books related to a book (the author is always sent empty).
std::wstring BookRelationsUrl(const std::wstring& bookName);
// 16. Keyword suggestions.
std::wstring KeywordBooksUrl(const std::wstring& keyword);
// 17. A path handed over by the start page, appended to the prefix (a GET:
// a "|" in it is sent as "%7C").
std::wstring StartPageRequestUrl(const std::wstring& path);
// An address taken from outside (a reply, a Location) as a GET address: a
// "|", which would start a form body, is sent as "%7C".
std::wstring GetOnlyAddress(const std::wstring& address);
// 18. The user's information.
std::wstring UserInfoUrl(const std::wstring& userId, const std::wstring& loginKey);
// 19. The program-update check with the program version.
std::wstring ProgramUpgradeUrl(const std::wstring& version);
// 20. The resource-pack check with the installed pack's version.
std::wstring PackUpgradeUrl(std::int32_t packVersion);
// 22. Saves the reading settings (ReadingSettingsData as "pc_setting").
std::wstring SaveSettingUrl(const std::wstring& userId, const MCReadingSettings& settings);
// 23. Adds a bookshelf entry (ShelfRecordData as "data", signed).
std::wstring AddBookselfUrl(const std::wstring& userId, const MCBookRecord& book);

// Pages of the account host, shown in a web view (not requests of the API).
std::wstring LoginPageUrl();
std::wstring RegisterPageUrl();
std::wstring AvatarPageUrl(const std::wstring& userId);
std::wstring ChangePasswordPageUrl(const std::wstring& userId);
std::wstring ChangeProfilePageUrl(const std::wstring& userId);
std::wstring BookReviewPageUrl(const std::wstring& bookName, const std::wstring& author,
                               const std::wstring& userId);
// The product site's error-report page for a page address.
std::wstring ErrorReportPageUrl(const std::wstring& pageUrl, const std::wstring& version);

}  // namespace Korvane
