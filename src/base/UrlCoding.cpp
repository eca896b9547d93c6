#include "base/UrlCoding.h"

#include <optional>

#include "base/Strings.h"

namespace Korvane {

namespace {

// '%' and the byte in two upper-case hexadecimal digits.
void AppendPercentByte(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

}  // namespace

std::string UrlEncode(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        const bool alnum =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (alnum || c == '*' || c == '-' || c == '.' || c == '@' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
            out.push_back('+');
        } else {
            AppendPercentByte(out, c);
        }
    }
    return out;
}

std::wstring UrlEncodeText(const std::wstring& text, bool utf8) {
    const std::string encoded = UrlEncode(utf8 ? WideToUtf8(text) : WideToAnsi(text));
    return std::wstring(encoded.begin(), encoded.end());  // ASCII only
}

std::wstring FileUrlOf(const std::wstring& path) {
    std::string url = "file://";
    for (unsigned char c : WideToUtf8(path)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url.push_back(static_cast<char>(c));
        } else {
            AppendPercentByte(url, c);
        }
    }
    return std::wstring(url.begin(), url.end());  // ASCII only
}

namespace {

// The five components of RFC 3986, Appendix B.
struct UrlParts {
    std::optional<std::wstring> scheme;
    std::optional<std::wstring> authority;
    std::wstring path;
    std::optional<std::wstring> query;
    std::optional<std::wstring> fragment;
};

UrlParts Split(const std::wstring& url) {
    UrlParts parts;
    std::size_t i = 0;
    const std::size_t schemeEnd = url.find_first_of(L":/?#");
    if (schemeEnd != std::wstring::npos && schemeEnd > 0 && url[schemeEnd] == L':') {
        parts.scheme = url.substr(0, schemeEnd);
        i = schemeEnd + 1;
    }
    if (url.compare(i, 2, L"//") == 0) {
        const std::size_t end = std::min(url.find_first_of(L"/?#", i + 2), url.size());
        parts.authority = url.substr(i + 2, end - i - 2);
        i = end;
    }
    const std::size_t pathEnd = std::min(url.find_first_of(L"?#", i), url.size());
    parts.path = url.substr(i, pathEnd - i);
    i = pathEnd;
    if (i < url.size() && url[i] == L'?') {
        const std::size_t end = std::min(url.find(L'#', i), url.size());
        parts.query = url.substr(i + 1, end - i - 1);
        i = end;
    }
    if (i < url.size() && url[i] == L'#') parts.fragment = url.substr(i + 1);
    return parts;
}

// RFC 3986, 5.2.4.
std::wstring RemoveDotSegments(std::wstring input) {
    std::wstring output;
    while (!input.empty()) {
        if (input.starts_with(L"../")) {
            input.erase(0, 3);
        } else if (input.starts_with(L"./")) {
            input.erase(0, 2);
        } else if (input.starts_with(L"/./")) {
            input.erase(0, 2);
        } else if (input == L"/.") {
            input = L"/";
        } else if (input.starts_with(L"/../") || input == L"/..") {
            input = input.size() == 3 ? std::wstring(L"/") : input.substr(3);
            const std::size_t slash = output.rfind(L'/');
            output.erase(slash == std::wstring::npos ? 0 : slash);
        } else if (input == L"." || input == L"..") {
            input.clear();
        } else {
            const std::size_t next = input.find(L'/', 1);
            const std::size_t n = next == std::wstring::npos ? input.size() : next;
            output.append(input, 0, n);
            input.erase(0, n);
        }
    }
    return output;
}

// RFC 3986, 5.2.3.
std::wstring MergePaths(const UrlParts& base, const std::wstring& path) {
    if (base.authority && base.path.empty()) return L"/" + path;
    const std::size_t slash = base.path.rfind(L'/');
    if (slash == std::wstring::npos) return path;
    return base.path.substr(0, slash + 1) + path;
}

std::wstring Join(const UrlParts& p) {
    std::wstring out;
    if (p.scheme) out += *p.scheme + L":";
    if (p.authority) out += L"//" + *p.authority;
    out += p.path;
    if (p.query) out += L"?" + *p.query;
    if (p.fragment) out += L"#" + *p.fragment;
    return out;
}

}  // namespace

std::wstring CombineUrl(const std::wstring& relative, const std::wstring& base) {
    const UrlParts r = Split(relative);
    const UrlParts b = Split(base);
    UrlParts t;
    if (r.scheme) {
        t.scheme = r.scheme;
        t.authority = r.authority;
        t.path = RemoveDotSegments(r.path);
        t.query = r.query;
    } else {
        if (r.authority) {
            t.authority = r.authority;
            t.path = RemoveDotSegments(r.path);
            t.query = r.query;
        } else {
            if (r.path.empty()) {
                t.path = b.path;
                t.query = r.query ? r.query : b.query;
            } else {
                t.path =
                    RemoveDotSegments(r.path.starts_with(L"/") ? r.path : MergePaths(b, r.path));
                t.query = r.query;
            }
            t.authority = b.authority;
        }
        t.scheme = b.scheme;
    }
    t.fragment = r.fragment;
    return Join(t);
}

std::wstring ResolveUrl(const std::wstring& link, const std::wstring& pageUrl) {
    if (link.find(L"http") != std::wstring::npos) return link;
    if (link.starts_with(L"../") || link.starts_with(L"./") || link.starts_with(L"/") ||
        link.find(L'/') == std::wstring::npos) {
        return CombineUrl(link, pageUrl);
    }
    return CombineUrl(L"/" + link, pageUrl);
}

}  // namespace Korvane
