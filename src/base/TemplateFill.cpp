#include "base/TemplateFill.h"

#include <chrono>
#include <ctime>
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

bool IsCachedPageComplete(const std::wstring& path) {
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
