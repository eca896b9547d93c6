#include "base/TemplateFill.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>

#include "base/Strings.h"
#include "base/ZRResource.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"

namespace Korvane {

std::string LoadResourceText(unsigned id) {
    const auto data = FindResourceData("HTML", id);
    if (!data) return {};
    return std::string(data->substr(0, data->find('\0')));
}

std::wstring ReadTextFile(const std::wstring& path) {
    if (path.empty()) return {};
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) return {};
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        std::wstring text;
        DecodeUtf8Z(bytes.c_str() + 3, text);
        return text;
    }
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
        return platform::Utf16LeBytesToWide(std::string_view(bytes).substr(2), true);
    }
    return AnsiToWide(bytes);
}

namespace {

enum class QuickAnswer { Complete, Incomplete, Unsure };

// The cache page test on the first bytes of a page in the ANSI code page,
// walked a character at a time: a header of a few hundred bytes and the
// first bytes of text decide it without reading and decoding the whole
// chapter. Unsure for a page with a byte-order mark, a malformed multi-byte
// character, or no answer in the bytes read.
QuickAnswer QuickCachedPageTest(const std::wstring& path) {
    constexpr std::size_t kPrefix = 16 * 1024;
    if (!platform::IsRegularFile(path)) return QuickAnswer::Incomplete;
    std::ifstream in(platform::ToNativePath(path), std::ios::binary);
    if (!in) return QuickAnswer::Incomplete;
    std::string bytes(kPrefix, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(kPrefix));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const bool whole = bytes.size() < kPrefix;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0) {
        return QuickAnswer::Unsure;
    }
    enum { kField, kHeaderEnd, kText } state = kField;
    const std::string_view field = "SiteName=", end = "-->";
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return QuickAnswer::Incomplete;  // the text ends at a NUL byte
        if (c >= 0x81 && c <= 0xFE) {
            if (i + 1 >= bytes.size()) break;  // cut by the prefix
            // Malformed, or a four-byte character cut by the prefix.
            const std::size_t length = platform::AnsiCharLength(bytes, i);
            if (length == 1) return QuickAnswer::Unsure;
            if (state == kText) return QuickAnswer::Complete;
            i += length;
            continue;
        }
        if (state == kField && bytes.compare(i, field.size(), field) == 0) {
            state = kHeaderEnd;
            i += field.size();
            continue;
        }
        if (state == kHeaderEnd && bytes.compare(i, end.size(), end) == 0) {
            state = kText;
            i += end.size();
            continue;
        }
        if (state == kText && c != ' ' && c != '\r' && c != '\t' && c != '\n') {
            return QuickAnswer::Complete;
        }
        ++i;
    }
    return whole ? QuickAnswer::Incomplete : QuickAnswer::Unsure;
}

}  // namespace

bool IsCachedPageComplete(const std::wstring& path) {
    if (path.empty()) return false;
    const QuickAnswer quick = QuickCachedPageTest(path);
    if (quick != QuickAnswer::Unsure) return quick == QuickAnswer::Complete;
    const std::wstring page = ReadTextFile(path);
    const std::size_t field = page.find(L"SiteName=");
    if (field == std::wstring::npos) return false;
    const std::size_t headerEnd = page.find(L"-->", field);
    if (headerEnd == std::wstring::npos) return false;
    std::wstring body = page.substr(headerEnd + 3);
    TrimLeft(body, kTrimBlanks);
    TrimRight(body, kTrimBlanks);
    return !body.empty();
}

namespace {

std::wstring LocalTimeText(const char* format) {
    // std::localtime shares one result buffer; copy it out under a lock.
    static std::mutex lock;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    {
        std::lock_guard<std::mutex> guard(lock);
        const std::tm* t = std::localtime(&now);
        if (!t) return {};
        local = *t;
    }
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::wstring(buffer, buffer + n);
}

}  // namespace

std::wstring GetTodayText() {
    return LocalTimeText("%Y-%m-%d");
}

std::wstring GetNowText() {
    return LocalTimeText("%Y-%m-%d %H:%M:%S");
}

std::wstring GetUnixTimeText() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return FormatString(L"%d", static_cast<std::int64_t>(seconds));
}

std::wstring MakeSafeFileName(const std::wstring& text) {
    std::wstring out = text;
    for (const wchar_t* c : {L"\\", L"/", L":", L"*", L"?", L"\"", L"<", L">", L"|"}) {
        ReplaceAll(out, c, L" ");
    }
    return out;
}

}  // namespace Korvane
