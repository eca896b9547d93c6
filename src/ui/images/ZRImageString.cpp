#include "ui/images/ZRImageString.h"

#include <charconv>
#include <climits>
#include <cstdio>

#include "platform/core/Text.h"

namespace Korvane {
namespace {

const wchar_t* const kKeyNames[kImageKeyCount] = {
    L"res",   L"restype", L"mask",   L"encrypt",  L"file",       L"icon",    L"iconsize",
    L"dest",  L"source",  L"corner", L"fade",     L"alphaClose", L"reverse", L"round",
    L"right", L"rotate",  L"hole",   L"rgnimage", L"rgnrestype", L"rgnmask", L"rolltext"};

int KeyIndex(const std::wstring& key) {
    for (int i = 0; i < kImageKeyCount; ++i) {
        if (key == kKeyNames[i]) return i;
    }
    return -1;
}

platform::Rect ReadRect(const std::wstring& v) {
    int n[4];
    ParseNumberList(v, n, 4);
    return {n[0], n[1], n[2], n[3]};
}

bool IsBlank(wchar_t c) {
    return c == L' ' || (c >= 9 && c <= 13);
}

// Replaces the pair starting with prefix ("key='"), or appends it.
void SetPair(std::wstring& text, const std::wstring& prefix, const std::wstring& value) {
    const std::wstring pair = prefix + value + L"'";
    const auto at = text.find(prefix);
    if (at == std::wstring::npos) {
        if (!text.empty()) text += L' ';
        text += pair;
        return;
    }
    const auto close = text.find(L'\'', at + prefix.size());
    const std::size_t end = close == std::wstring::npos ? text.size() : close + 1;
    text.replace(at, end - at, pair);
}

std::wstring Narrow(const char* s) {
    return std::wstring(s, s + std::char_traits<char>::length(s));
}

}  // namespace

long ParseDecimalPrefix(const std::wstring& text, std::size_t start, std::size_t* end) {
    std::size_t i = start;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    const std::size_t digitsStart = i;
    long long v = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        if (v < static_cast<long long>(INT_MAX) + 1) v = v * 10 + (text[i] - L'0');
        ++i;
    }
    if (i == digitsStart) {
        if (end) *end = start;
        return 0;
    }
    if (end) *end = i;
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<long>(v);
}

std::uint32_t ParseHexColor(const std::wstring& text, std::size_t start) {
    std::size_t i = start;
    if (i < text.size() && text[i] == L'#') ++i;
    std::uint32_t v = 0;
    for (; i < text.size(); ++i) {
        const int d = platform::HexDigitValue(text[i]);
        if (d < 0) break;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

void ParseNumberList(const std::wstring& text, int* values, int count) {
    std::size_t pos = 0;
    for (int k = 0; k < count; ++k) {
        if (pos >= text.size()) {
            values[k] = 0;
            continue;
        }
        std::size_t end = pos;
        values[k] = static_cast<int>(ParseDecimalPrefix(text, pos, &end));
        pos = end + 1;
    }
}

double ParseReal(const std::wstring& text) {
    std::string narrow;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == L'+') ++i;
    for (; i < text.size() && text[i] < 128; ++i) narrow += static_cast<char>(text[i]);
    double v = 0.0;
    std::from_chars(narrow.data(), narrow.data() + narrow.size(), v);
    return v;
}

void ApplyImageString(const std::wstring& text, ZRImageSettings& s) {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n) {
        const auto eq = text.find(L'=', pos);
        if (eq == std::wstring::npos) return;
        const std::wstring key = text.substr(pos, eq - pos);
        if (eq + 1 >= n || text[eq + 1] != L'\'') return;
        const auto close = text.find(L'\'', eq + 2);
        if (close == std::wstring::npos) return;
        const std::wstring value = text.substr(eq + 2, close - eq - 2);
        if (!value.empty()) {
            switch (KeyIndex(key)) {
                case kImageKeyFile:
                case kImageKeyRes:
                    s.name = value;
                    break;
                case kImageKeyResType:
                    s.resType = value;
                    break;
                case kImageKeyMask:
                    s.mask = ParseHexColor(value);
                    break;
                case kImageKeyEncrypt:
                    s.encrypt = value == L"true";
                    break;
                case kImageKeyIcon:
                    s.icon = value == L"true";
                    break;
                case kImageKeyIconSize:
                    s.iconSize = static_cast<int>(ParseDecimalPrefix(value));
                    break;
                case kImageKeyDest:
                    s.dest = ReadRect(value);
                    break;
                case kImageKeySource:
                    s.source = ReadRect(value);
                    break;
                case kImageKeyCorner:
                    s.corner = ReadRect(value);
                    break;
                case kImageKeyFade:
                    s.fade = static_cast<std::uint8_t>(
                        static_cast<unsigned long>(ParseDecimalPrefix(value)) & 0xFF);
                    break;
                case kImageKeyAlphaClose:
                    s.alphaClose = value == L"true";
                    break;
                case kImageKeyHole:
                    s.hole = value == L"true";
                    break;
                case kImageKeyReverse:
                    s.reverse = value == L"true";
                    break;
                case kImageKeyRound:
                    s.round = static_cast<int>(ParseDecimalPrefix(value));
                    break;
                case kImageKeyRight:
                    s.right = value == L"true";
                    break;
                case kImageKeyRotate:
                    s.rotate = ParseReal(value);
                    break;
                case kImageKeyRgnImage:
                    s.rgnImage = value;
                    break;
                case kImageKeyRgnResType:
                    s.rgnResType = value;
                    break;
                case kImageKeyRgnMask:
                    s.rgnMask = ParseHexColor(value);
                    break;
                case kImageKeyRollText:
                    s.rollText = static_cast<int>(ParseDecimalPrefix(value));
                    break;
                default:
                    break;
            }
        }
        // One blank followed by another character continues.
        if (close + 2 < n && text[close + 1] == L' ' && text[close + 2] != L'\0') {
            pos = close + 2;
        } else {
            return;
        }
    }
}

ZRImageSettings ParseImageSettings(const std::wstring& image, const std::wstring& modify) {
    ZRImageSettings s;
    s.name = image;
    ApplyImageString(image, s);
    ApplyImageString(modify, s);
    return s;
}

void ParseImageModifier(const std::wstring& text, int keyIndex, ZRImageModifier& out) {
    if (keyIndex < 0 || keyIndex >= kImageKeyCount) return;
    const std::wstring prefix = std::wstring(kKeyNames[keyIndex]) + L"='";
    const auto at = text.find(prefix);
    if (at == std::wstring::npos) return;
    const std::size_t start = at + prefix.size();
    const auto close = text.find(L'\'', start);
    const std::wstring value =
        text.substr(start, close == std::wstring::npos ? std::wstring::npos : close - start);
    if (value.empty()) return;
    switch (keyIndex) {
        case kImageKeyRes:
        case kImageKeyIconSize:
        case kImageKeyFade:
        case kImageKeyRollText:
            out.number = static_cast<int>(ParseDecimalPrefix(value));
            break;
        case kImageKeyResType:
        case kImageKeyFile:
        case kImageKeyRgnImage:
        case kImageKeyRgnResType:
            out.text = value;
            break;
        case kImageKeyMask:
        case kImageKeyRgnMask:
            out.color = ParseHexColor(value);
            break;
        case kImageKeyDest:
        case kImageKeySource:
        case kImageKeyCorner:
            out.rect = ReadRect(value);
            break;
        case kImageKeyRound:
            ParseNumberList(value, out.round, 2);
            break;
        case kImageKeyRotate:
            out.real = ParseReal(value);
            break;
        default:
            out.flag = value == L"true";
            break;
    }
}

namespace {
// The value of one key of an image string.
ZRImageModifier ModifierOf(const std::wstring& text, int key) {
    ZRImageModifier m;
    ParseImageModifier(text, key, m);
    return m;
}
}  // namespace

int ImageStringGetRes(const std::wstring& text) {
    return ModifierOf(text, kImageKeyRes).number;
}

int ImageStringGetRollText(const std::wstring& text) {
    return ModifierOf(text, kImageKeyRollText).number;
}

std::wstring ImageStringGetResType(const std::wstring& text) {
    return ModifierOf(text, kImageKeyResType).text;
}

std::wstring ImageStringGetFile(const std::wstring& text) {
    return ModifierOf(text, kImageKeyFile).text;
}

bool ImageStringGetEncrypt(const std::wstring& text) {
    return ModifierOf(text, kImageKeyEncrypt).flag;
}

std::uint32_t ImageStringGetMask(const std::wstring& text) {
    return ModifierOf(text, kImageKeyMask).color;
}

platform::Rect ImageStringGetSource(const std::wstring& text) {
    return ModifierOf(text, kImageKeySource).rect;
}

platform::Rect ImageStringGetCorner(const std::wstring& text) {
    return ModifierOf(text, kImageKeyCorner).rect;
}

double ImageStringGetRotate(const std::wstring& text) {
    return ModifierOf(text, kImageKeyRotate).real;
}

void ImageStringSetRollText(std::wstring& text, int offset) {
    SetPair(text, L"rolltext='", std::to_wstring(offset));
}

void ImageStringSetSource(std::wstring& text, const platform::Rect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    SetPair(text, L"source='", Narrow(buf));
}

void ImageStringSetRotate(std::wstring& text, double angle) {
    // Formatted without the user's locale: the decimal mark is always '.'.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, angle, std::chars_format::fixed, 6);
    *res.ptr = '\0';
    SetPair(text, L"rotate='", Narrow(buf));
}

}  // namespace Korvane
