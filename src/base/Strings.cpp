#include "base/Strings.h"

#include <json/writer.h>

#include <algorithm>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/core/JsonParse.h"
#include "platform/core/Text.h"

namespace Korvane {

static_assert(kCodePageAnsi == platform::kAnsiCodePage);

namespace {

wchar_t Fold(wchar_t c) {
    return platform::FoldCase(c);
}

std::string_view UpToNul(const std::string& text) {
    const auto nul = text.find('\0');
    return nul == std::string::npos ? std::string_view(text) : std::string_view(text.data(), nul);
}

}  // namespace

// ---- Code-page conversions ---------------------------------------------

std::wstring AnsiToWide(const char* text) {
    if (!text) return {};
    return platform::CodePageToWide(kCodePageAnsi, text);
}

std::wstring AnsiToWide(const std::string& text) {
    return platform::CodePageToWide(kCodePageAnsi, UpToNul(text));
}

std::wstring ConvertAnsiToWide(const char* text) {
    return AnsiToWide(text);
}

std::wstring MultiByteToWide(const char* text, unsigned codePage, bool* ok) {
    if (!text) {
        if (ok) *ok = false;
        return {};
    }
    return platform::CodePageToWide(codePage, text, ok);
}

std::string WideToAnsi(std::wstring_view text) {
    return platform::WideToCodePage(kCodePageAnsi, text, '_');
}

std::string WideToMultiByte(unsigned codePage, std::wstring_view text) {
    return platform::WideToCodePage(codePage, text, '_');
}

std::string ConvertWideToMultiByte(std::wstring_view text, unsigned codePage, char replacement,
                                   bool* usedReplacement, bool* ok) {
    return platform::WideToCodePage(codePage, text, replacement ? replacement : '?',
                                    usedReplacement, ok);
}

std::string WideToMultiByteRaw(std::wstring_view text, unsigned codePage, char replacement,
                               bool* usedReplacement, bool* ok) {
    return ConvertWideToMultiByte(text, codePage, replacement, usedReplacement, ok);
}

std::string WideToUtf8(const wchar_t* text, std::size_t length) {
    std::string out;
    EncodeUtf8(out, text, length);
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    EncodeUtf8(out, text);
    return out;
}

std::wstring Utf8StringToWide(std::string_view bytes) {
    return platform::Utf8ToWide(bytes);
}

std::wstring DecodeByCharset(std::wstring_view charset, const std::string& bytes) {
    if (CompareNoCase(std::wstring(charset), L"utf-8") == 0) return Utf8StringToWide(bytes);
    return AnsiToWide(bytes);
}

namespace {

// "\\u" and the unit's four lower-case hexadecimal digits.
template <typename Text>
void AppendUnicodeEscape(Text& out, unsigned unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '\\';
    out += 'u';
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool IsPlainScriptChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L' ' || c == L'_' || c == L'.' || c == L'-';
}

}  // namespace

std::string EscapeUnicode(std::wstring_view text) {
    std::string out;
    const std::u16string units = platform::WideToUtf16(text);
    out.reserve(units.size() * 6);
    for (char16_t u : units) AppendUnicodeEscape(out, u);
    return out;
}

std::wstring EscapeUnicodeExceptPlain(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text) {
        const auto code = static_cast<unsigned long>(c);
        if (IsPlainScriptChar(c)) {
            out += c;
        } else if (code > 0xFFFF) {
            const unsigned long v = code - 0x10000;
            AppendUnicodeEscape(out, 0xD800 + static_cast<unsigned>(v >> 10));
            AppendUnicodeEscape(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        } else {
            AppendUnicodeEscape(out, static_cast<unsigned>(code));
        }
    }
    return out;
}

std::string JsonUtf8ToAnsi(std::string_view json) {
    platform::JsonReadRules rules;
    rules.leaveOutDeepEntries = true;
    rules.mendLoneSurrogates = true;
    Json::Value root;
    if (!platform::ParseJson(json, &root, rules)) return {};
    try {
        Json::StreamWriterBuilder writerBuilder;
        writerBuilder["indentation"] = "";
        writerBuilder["emitUTF8"] = true;
        const std::string compact = Json::writeString(writerBuilder, root);
        return WideToAnsi(Utf8StringToWide(compact));
    } catch (...) {
        return {};  // memory running out
    }
}

// ---- Numbers -----------------------------------------------------------

void UInt64ToDecimalChars(wchar_t* buffer, std::uint64_t value) {
    wchar_t digits[21];
    int n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
    buffer[n] = L'\0';
}

std::wstring UInt64ToWString(std::uint64_t value) {
    wchar_t buffer[21];
    UInt64ToDecimalChars(buffer, value);
    return buffer;
}

std::wstring Int64ToWString(std::int64_t value) {
    if (value >= 0) return UInt64ToWString(static_cast<std::uint64_t>(value));
    // The magnitude in unsigned arithmetic, so that the most negative value
    // has one too.
    return L"-" + UInt64ToWString(0 - static_cast<std::uint64_t>(value));
}

std::wstring IntToWString(std::int32_t value) {
    return Int64ToWString(value);
}
std::wstring UIntToWString(std::uint32_t value) {
    return UInt64ToWString(value);
}

// ---- Comparison, search and replace ------------------------------------

int CompareNoCase(const std::wstring& a, const std::wstring& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ca = i < a.size() ? Fold(a[i]) : L'\0';
        const wchar_t cb = i < b.size() ? Fold(b[i]) : L'\0';
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == L'\0') return 0;
    }
    return 0;
}

int CompareNoCaseN(const wchar_t* a, const wchar_t* b, std::size_t n) {
    if (!a) a = L"";
    if (!b) b = L"";
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ca = Fold(a[i]);
        const wchar_t cb = Fold(b[i]);
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == L'\0') return 0;
    }
    return 0;
}

int CompareWString(const std::wstring& a, const std::wstring& b) {
    return a.compare(b);
}

std::size_t FindNoCase(const std::wstring& text, const std::wstring& part, std::size_t start) {
    if (start > text.size()) return kNotFound;
    return Lowered(text).find(Lowered(part), start);
}

namespace {

template <class Finder>
void ReplaceEach(std::wstring& text, const std::wstring& what, const std::wstring& with,
                 Finder find) {
    if (what.empty()) return;
    std::size_t at = find(text, what, 0);
    while (at != std::wstring::npos) {
        text.replace(at, what.size(), with);
        at = find(text, what, at + with.size());
    }
}

}  // namespace

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    ReplaceEach(text, what, with,
                [](const std::wstring& t, const std::wstring& w, std::size_t from) {
                    return t.find(w, from);
                });
}

void ReplaceAllNoCase(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    // Case folding keeps lengths, so indices found in a folded copy are valid
    // in the text. The copy is kept in step with each replacement.
    if (what.empty()) return;
    std::wstring folded = Lowered(text);
    const std::wstring foldedWhat = Lowered(what);
    const std::wstring foldedWith = Lowered(with);
    std::size_t at = folded.find(foldedWhat);
    while (at != std::wstring::npos) {
        text.replace(at, what.size(), with);
        folded.replace(at, what.size(), foldedWith);
        at = folded.find(foldedWhat, at + with.size());
    }
}

void MakeLower(std::wstring& text) {
    for (wchar_t& c : text) c = Fold(c);
}

void TrimLeft(std::wstring& text, const wchar_t* set) {
    if (!set || text.empty()) return;
    text.erase(0, std::min(text.find_first_not_of(set), text.size()));
}

void TrimRight(std::wstring& text, const wchar_t* set) {
    if (!set || text.empty()) return;
    const std::size_t last = text.find_last_not_of(set);
    text.erase(last == std::wstring::npos ? 0 : last + 1);
}

std::wstring Trimmed(std::wstring text, const wchar_t* set) {
    TrimLeft(text, set);
    TrimRight(text, set);
    return text;
}

std::wstring Lowered(std::wstring text) {
    MakeLower(text);
    return text;
}

std::wstring GetSubString(const std::wstring& text, std::ptrdiff_t start, std::ptrdiff_t count) {
    const auto size = static_cast<std::ptrdiff_t>(text.size());
    if (start < 0 || start >= size) return {};
    if (count < 0 || count > size - start) count = size - start;
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

std::wstring GetLeft(const std::wstring& text, std::ptrdiff_t count) {
    if (count < 0) return {};
    return GetSubString(text, 0, count);
}

std::wstring GetRight(const std::wstring& text, std::ptrdiff_t count) {
    if (count < 0) return {};
    const auto size = static_cast<std::ptrdiff_t>(text.size());
    if (count >= size) return text;
    return GetSubString(text, size - count, count);
}

std::wstring GetMid(const std::wstring& text, std::ptrdiff_t start, std::ptrdiff_t count) {
    if (count < -1) return {};
    return GetSubString(text, start, count);
}

std::wstring CopyWString(const std::wstring& text) {
    return text;
}

// ---- Identifiers -------------------------------------------------------

std::wstring NewGuidString() {
    // One Mersenne-Twister generator for the process, seeded by Boost.Uuid
    // from the system's entropy; it is not safe for two threads at once.
    static std::mutex lock;
    static boost::uuids::random_generator_mt19937 generator;
    boost::uuids::uuid id;
    {
        std::lock_guard<std::mutex> guard(lock);
        id = generator();
    }
    return boost::uuids::to_wstring(id);
}

}  // namespace Korvane
