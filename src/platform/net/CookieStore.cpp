#include "platform/net/CookieStore.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/core/ParsedFileCache.h"
#include "platform/core/ProcessLock.h"
#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

bool IsIpAddress(const std::string& host) {
    if (host.find(':') != std::string::npos) return true;  // IPv6 literal
    if (host.empty()) return false;
    return std::all_of(host.begin(), host.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string StripQuery(const std::string& path) {
    std::string p = path.substr(0, path.find_first_of("?#"));
    return p.empty() ? "/" : p;
}

bool ParseLine(const std::string& rawLine, StoredCookie& c) {
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string httpOnlyPrefix = "#HttpOnly_";
    if (line.compare(0, httpOnlyPrefix.size(), httpOnlyPrefix) == 0) {
        c.httpOnly = true;
        line.erase(0, httpOnlyPrefix.size());
    } else if (line.empty() || line[0] == '#') {
        return false;
    }
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (f.size() == 6) f.push_back(std::string());  // empty value
    if (f.size() != 7) return false;
    std::string domain = AsciiLower(f[0]);
    const bool leadingDot = !domain.empty() && domain[0] == '.';
    if (leadingDot) domain.erase(0, 1);
    if (domain.empty()) return false;
    c.domain = domain;
    c.hostOnly = !(f[1] == "TRUE" || leadingDot);
    c.path = f[2].empty() ? "/" : f[2];
    c.secure = f[3] == "TRUE";
    c.expires = std::strtoll(f[4].c_str(), nullptr, 10);
    c.name = f[5];
    c.value = f[6];
    return true;
}

std::string FormatLine(const StoredCookie& c) {
    std::string line;
    if (c.httpOnly) line += "#HttpOnly_";
    line += (c.hostOnly ? "" : ".") + c.domain;
    line += '\t';
    line += c.hostOnly ? "FALSE" : "TRUE";
    line += '\t' + c.path + '\t';
    line += c.secure ? "TRUE" : "FALSE";
    line += '\t' + std::to_string(c.expires) + '\t' + c.name + '\t' + c.value + '\n';
    return line;
}

std::vector<StoredCookie> ParseFile(const std::string& path) {
    std::vector<StoredCookie> cookies;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cookies;
    std::string text;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        StoredCookie c;
        if (ParseLine(text.substr(at, end - at), c)) cookies.push_back(std::move(c));
        at = end + 1;
    }
    return cookies;
}

std::vector<StoredCookie> ReadFile(const std::string& path, std::int64_t now) {
    // Every request reads the store, mostly unchanged: it is parsed again only
    // when the file changed. Used by request threads until exit.
    static auto* cache = new ParsedFileCache<std::vector<StoredCookie>>(1);
    // Without a store (the usual case) the look at the file is all it costs.
    const auto all = cache->Get(
        path, [&] { return ParseFile(path); }, [] { return std::vector<StoredCookie>(); });
    std::vector<StoredCookie> cookies;
    cookies.reserve(all->size());
    for (const auto& c : *all) {
        if (c.expires != 0 && c.expires <= now) continue;
        cookies.push_back(c);
    }
    return cookies;
}

// The store holds secrets: the file is 0600 whatever mode an older file had.
bool WriteFileAtomically(const std::string& path, const std::string& text) {
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    ::close(fd);
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

bool DomainMatches(const std::string& hostIn, const std::string& domainIn) {
    const std::string host = AsciiLower(hostIn);
    std::string domain = AsciiLower(domainIn);
    if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
    if (host.empty() || domain.empty()) return false;
    if (host == domain) return true;
    if (IsIpAddress(host)) return false;
    return host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(const std::string& requestPathIn, const std::string& cookiePath) {
    const std::string requestPath = StripQuery(requestPathIn);
    if (requestPath == cookiePath) return true;
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    if (!cookiePath.empty() && cookiePath.back() == '/') return true;
    return requestPath.size() > cookiePath.size() && requestPath[cookiePath.size()] == '/';
}

std::string DefaultCookiePath(const std::string& requestPathIn) {
    const std::string requestPath = StripQuery(requestPathIn);
    if (requestPath.empty() || requestPath[0] != '/') return "/";
    const auto slash = requestPath.rfind('/');
    if (slash == 0) return "/";
    return requestPath.substr(0, slash);
}

std::optional<StoredCookie> ParseSetCookie(const std::string& header, const std::string& hostIn,
                                           const std::string& requestPath, std::int64_t now) {
    const std::string host = AsciiLower(hostIn);
    const auto semi = header.find(';');
    const std::string pair = header.substr(0, semi);
    const auto eq = pair.find('=');
    if (eq == std::string::npos) return std::nullopt;
    StoredCookie c;
    c.name = TrimAscii(pair.substr(0, eq), " \t");
    c.value = TrimAscii(pair.substr(eq + 1), " \t");
    if (c.name.empty() || host.empty()) return std::nullopt;
    // Names and values end up in a tab-separated line file.
    auto hasControl = [](const std::string& s) {
        return std::any_of(s.begin(), s.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f;
        });
    };
    if (hasControl(c.name) || hasControl(c.value)) return std::nullopt;

    std::string domainAttr;
    std::string pathAttr;
    bool haveMaxAge = false;
    std::int64_t maxAgeExpiry = 0;
    std::int64_t expiresAttr = 0;
    std::size_t pos = semi;
    while (pos != std::string::npos) {
        const auto next = header.find(';', pos + 1);
        const std::string av =
            header.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        pos = next;
        const auto avEq = av.find('=');
        const std::string name = AsciiLower(TrimAscii(av.substr(0, avEq), " \t"));
        const std::string value =
            avEq == std::string::npos ? std::string() : TrimAscii(av.substr(avEq + 1), " \t");
        if (name == "domain") {
            domainAttr = AsciiLower(value);
            if (!domainAttr.empty() && domainAttr[0] == '.') domainAttr.erase(0, 1);
        } else if (name == "path") {
            pathAttr = value;
        } else if (name == "max-age") {
            char* end = nullptr;
            const long long seconds = std::strtoll(value.c_str(), &end, 10);
            if (!value.empty() && end && *end == '\0') {
                haveMaxAge = true;
                maxAgeExpiry = seconds <= 0 ? 1 : now + seconds;  // 1: long past
            }
        } else if (name == "expires") {
            const time_t t = curl_getdate(value.c_str(), nullptr);
            if (t != -1) expiresAttr = t <= 0 ? 1 : static_cast<std::int64_t>(t);
        } else if (name == "secure") {
            c.secure = true;
        } else if (name == "httponly") {
            c.httpOnly = true;
        }
    }

    if (!domainAttr.empty()) {
        // A Domain attribute must cover the host, and must not be a bare top-level name.
        if (!DomainMatches(host, domainAttr)) return std::nullopt;
        if (domainAttr != host && domainAttr.find('.') == std::string::npos) return std::nullopt;
        c.domain = domainAttr;
        c.hostOnly = domainAttr == host;
        if (IsIpAddress(host)) c.hostOnly = true;
    } else {
        c.domain = host;
        c.hostOnly = true;
    }
    c.path = (!pathAttr.empty() && pathAttr[0] == '/') ? pathAttr : DefaultCookiePath(requestPath);
    c.expires = haveMaxAge ? maxAgeExpiry : expiresAttr;
    return c;
}

CookieStore::CookieStore(std::string filePath) : path_(std::move(filePath)) {}

std::vector<StoredCookie> CookieStore::Load(std::int64_t now) const {
    if (path_.empty()) return {};
    // Writers replace the file by renaming, so a reader always sees a whole file.
    return ReadFile(path_, now);
}

std::string CookieStore::CookiesForUrl(const std::string& host, const std::string& path,
                                       bool secure, std::int64_t now) const {
    std::vector<StoredCookie> matched;
    for (auto& c : Load(now)) {
        const bool domainOk =
            c.hostOnly ? AsciiLower(host) == c.domain : DomainMatches(host, c.domain);
        if (!domainOk || !PathMatches(path, c.path) || (c.secure && !secure)) continue;
        matched.push_back(std::move(c));
    }
    std::stable_sort(
        matched.begin(), matched.end(),
        [](const StoredCookie& a, const StoredCookie& b) { return a.path.size() > b.path.size(); });
    std::string text;
    for (const auto& c : matched) {
        if (!text.empty()) text += "; ";
        text += c.name + '=' + c.value;
    }
    return text;
}

bool CookieStore::SetCookieFromHeader(const std::string& header, const std::string& host,
                                      const std::string& path, std::int64_t now) {
    const auto cookie = ParseSetCookie(header, host, path, now);
    if (!cookie) return false;
    return Store(*cookie, now);
}

bool CookieStore::Store(const StoredCookie& cookie, std::int64_t now) {
    if (path_.empty()) return false;
    // The lock file orders writers in this and other processes (each store
    // opens its own description of it).
    FileLock lock;
    if (!lock.Open(Utf8ToWide(path_ + ".lock")) || !lock.Lock(kInfinite)) return false;
    auto cookies = ReadFile(path_, now);
    cookies.erase(std::remove_if(cookies.begin(), cookies.end(),
                                 [&](const StoredCookie& c) {
                                     return c.domain == cookie.domain && c.path == cookie.path &&
                                            c.name == cookie.name;
                                 }),
                  cookies.end());
    if (cookie.expires == 0 || cookie.expires > now) cookies.push_back(cookie);
    std::string text = "# Netscape HTTP Cookie File\n";
    for (const auto& c : cookies) text += FormatLine(c);
    return WriteFileAtomically(path_, text);
}

std::int64_t CookieClockNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace Korvane::platform
