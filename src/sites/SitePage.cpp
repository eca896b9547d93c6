#include "sites/SitePage.h"

#include <cstring>

#include "base/Strings.h"
#include "base/http/MCWinHttp.h"

namespace Korvane {

namespace {

// Bytes of UTF-8 converted at a time, so the wide form of a large page never
// exists whole.
constexpr std::size_t kUtf8Piece = 64 * 1024;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string_view BodyText(MCWinHttp* request) {
    auto& body = request->GetBody();
    const char* data = reinterpret_cast<const char*>(body.Data());
    if (!data || body.Size() == 0) return {};
    const void* nul = std::memchr(data, 0, body.Size());
    return std::string_view(data, nul ? static_cast<const char*>(nul) - data : body.Size());
}

}  // namespace

std::string Utf8ToAnsi(std::string_view bytes) {
    std::string out;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = std::min(bytes.size(), start + kUtf8Piece);
        // Never cut inside a sequence: back up to its lead byte (at most three).
        for (int back = 0; end < bytes.size() && back < 3 && IsContinuationByte(bytes[end]);
             ++back) {
            --end;
        }
        out += WideToAnsi(Utf8StringToWide(bytes.substr(start, end - start)));
        start = end;
    }
    return out;
}

SitePage::SitePage(const std::wstring& charset, MCWinHttp* request) {
    const std::string_view body = BodyText(request);
    if (CompareNoCase(charset, L"utf-8") == 0) {
        own_ = Utf8ToAnsi(body);
        text_ = own_;
    } else {
        text_ = body;
    }
}

SitePage::SitePage(const std::wstring& page) : own_(WideToAnsi(page)), text_(own_) {}

SitePage::SitePage(const wchar_t* page) : SitePage(std::wstring(page ? page : L"")) {}

ZRRegexBudget PageParseBudget(MCWinHttp* request) {
    return ZRRegexBudget(kPageParseBudget, [request] { return request->IsStopped(); });
}

}  // namespace Korvane
