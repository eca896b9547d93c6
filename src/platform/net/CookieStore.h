#pragma once
// The user's cookie store: one file in the Netscape cookies.txt format (the
// format of libcurl's cookie engine and of WebKitGTK's text cookie storage),
// read and written under a file lock, cookies matched by RFC 6265 rules.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::platform {

struct StoredCookie {
    std::string domain;    // lower case, without a leading dot
    bool hostOnly = true;  // false: also sent to sub-domains ("include subdomains" TRUE)
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
    std::int64_t expires = 0;  // seconds since 1970; 0 for a session cookie
    std::string name;
    std::string value;
};

// RFC 6265 5.1.3: the host equals the domain, or ends with "." + domain and is
// not an IP address. Both compared without case; a leading dot of the domain
// is ignored.
bool DomainMatches(const std::string& host, const std::string& domain);

// RFC 6265 5.1.4 path match; `requestPath` without query.
bool PathMatches(const std::string& requestPath, const std::string& cookiePath);

// RFC 6265 5.1.4 default path of a request path.
std::string DefaultCookiePath(const std::string& requestPath);

// Parses one Set-Cookie header received from `host` for `requestPath`
// (RFC 6265 5.2 and 5.3). Attributes (Domain, Path, Expires, Max-Age, Secure,
// HttpOnly, ...) describe the cookie and never become cookies themselves.
// Empty when the header has no name=value pair or names a Domain that the
// host does not domain-match. `now` is seconds since 1970.
std::optional<StoredCookie> ParseSetCookie(const std::string& header, const std::string& host,
                                           const std::string& requestPath, std::int64_t now);

class CookieStore {
public:
    explicit CookieStore(std::string filePath);

    const std::string& FilePath() const { return path_; }

    // Every unexpired cookie of the file (an absent or unreadable file gives none).
    std::vector<StoredCookie> Load(std::int64_t now) const;

    // "name=value; name=value" of the cookies to send to the URL made of host,
    // path (query allowed) and scheme; longer paths first. Empty when none.
    std::string CookiesForUrl(const std::string& host, const std::string& path, bool secure,
                              std::int64_t now) const;

    // Stores (replaces, or removes when already expired) one cookie parsed from
    // a Set-Cookie header. The file is rewritten atomically under the lock.
    bool SetCookieFromHeader(const std::string& header, const std::string& host,
                             const std::string& path, std::int64_t now);

    bool Store(const StoredCookie& cookie, std::int64_t now);

private:
    std::string path_;
};

// Seconds since 1970, for the `now` arguments.
std::int64_t CookieClockNow();

}  // namespace Korvane::platform
