#include "reader/PageText.h"

#include <cwctype>
#include <vector>

#include "platform/core/Text.h"

namespace Korvane {

namespace {

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == 0x3000 ||
           c == 0xA0;
}

std::wstring Trim(const std::wstring& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// Decodes the character reference at text[pos] == '&'; appends the result
// and returns the position after it, or appends '&' alone.
size_t DecodeReference(const std::wstring& text, size_t pos, std::wstring& out) {
    static const struct {
        const wchar_t* name;
        wchar_t value;
    } kNamed[] = {{L"amp;", L'&'},     {L"lt;", L'<'},       {L"gt;", L'>'},
                  {L"quot;", L'"'},    {L"apos;", L'\''},    {L"nbsp;", L' '},
                  {L"ldquo;", 0x201C}, {L"rdquo;", 0x201D},  {L"lsquo;", 0x2018},
                  {L"rsquo;", 0x2019}, {L"hellip;", 0x2026}, {L"mdash;", 0x2014},
                  {L"middot;", 0x00B7}};
    for (const auto& entry : kNamed) {
        std::wstring name(entry.name);
        if (text.compare(pos + 1, name.size(), name) == 0) {
            out += entry.value;
            return pos + 1 + name.size();
        }
    }
    if (pos + 2 < text.size() && text[pos + 1] == L'#') {
        size_t i = pos + 2;
        bool hex = i < text.size() && (text[i] == L'x' || text[i] == L'X');
        if (hex) ++i;
        unsigned long value = 0;
        size_t digits = 0;
        while (i < text.size() && digits < 8) {
            int d = hex ? platform::HexDigitValue(text[i])
                        : (std::iswdigit(text[i]) ? text[i] - L'0' : -1);
            if (d < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
            ++i;
            ++digits;
        }
        if (digits > 0 && i < text.size() && text[i] == L';') {
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                value = 0xFFFD;
            }
            out += static_cast<wchar_t>(value);
            return i + 1;
        }
    }
    out += L'&';
    return pos + 1;
}

std::wstring DecodeText(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == L'&') {
            i = DecodeReference(text, i, out);
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::wstring LowerName(const std::wstring& tag) {
    size_t i = tag[0] == L'/' ? 1 : 0;
    std::wstring name;
    while (i < tag.size() && (std::iswalnum(tag[i]))) name += std::towlower(tag[i++]);
    return name;
}

// The value of attribute `name` inside a tag's text, decoded; empty when absent.
std::wstring AttributeValue(const std::wstring& tag, const std::wstring& name) {
    std::wstring lower;
    for (wchar_t c : tag) lower += std::towlower(c);
    size_t at = 0;
    while ((at = lower.find(name, at)) != std::wstring::npos) {
        bool start = at > 0 && IsSpace(lower[at - 1]);
        size_t i = at + name.size();
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (!start || i >= tag.size() || tag[i] != L'=') {
            at += name.size();
            continue;
        }
        ++i;
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size()) return {};
        wchar_t quote = tag[i];
        if (quote == L'"' || quote == L'\'') {
            size_t end = tag.find(quote, i + 1);
            if (end == std::wstring::npos) end = tag.size();
            return DecodeText(tag.substr(i + 1, end - i - 1));
        }
        size_t end = i;
        while (end < tag.size() && !IsSpace(tag[end]) && tag[end] != L'>') ++end;
        return DecodeText(tag.substr(i, end - i));
    }
    return {};
}

struct Tag {
    std::wstring text;  // between '<' and '>'
    size_t end;         // position after '>'
};

// The tag starting at html[lt] == '<', with quoted values skipped; npos end
// when it does not close.
Tag ReadTag(const std::wstring& html, size_t lt) {
    wchar_t quote = 0;
    for (size_t i = lt + 1; i < html.size(); ++i) {
        wchar_t c = html[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == L'>') {
            return {html.substr(lt + 1, i - lt - 1), i + 1};
        }
    }
    return {{}, std::wstring::npos};
}

// Line breaks and tabs become blanks; other control characters (a decoded
// "&#1;" would read as the image mark) are dropped.
std::wstring OneLine(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\t' || c == L'\r' || c == L'\n') {
            out += L' ';
        } else if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F)) {
            out += c;
        }
    }
    return Trim(out);
}

// An image file the engine stored: a plain path inside `folder`.
bool IsStoredImagePath(const std::wstring& path, const std::wstring& folder) {
    if (folder.empty() || folder.back() != L'/' || path.size() <= folder.size() ||
        path.compare(0, folder.size(), folder) != 0) {
        return false;
    }
    const std::wstring name = path.substr(folder.size());
    if (name.find(L'/') != std::wstring::npos || name == L"." || name == L"..") return false;
    for (wchar_t c : name) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::wstring ArgbTextToCss(const std::wstring& text) {
    std::wstring digits = Trim(text);
    if (!digits.empty() && digits[0] == L'#') digits.erase(0, 1);
    if (digits.size() > 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X')) {
        digits.erase(0, 2);
    }
    if (digits.empty() || digits.size() > 8) return {};
    unsigned long value = 0;
    for (wchar_t c : digits) {
        int d = platform::HexDigitValue(c);
        if (d < 0) return {};
        value = value * 16 + static_cast<unsigned long>(d);
    }
    unsigned alpha = digits.size() <= 6 ? 255u : static_cast<unsigned>((value >> 24) & 0xFF);
    unsigned r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    wchar_t buffer[48];
    if (alpha == 255) {
        swprintf(buffer, 48, L"#%02x%02x%02x", r, g, b);
    } else {
        // Printed by hand: the fraction always uses '.', whatever the locale.
        unsigned thousandths = (alpha * 1000 + 127) / 255;
        swprintf(buffer, 48, L"rgba(%u,%u,%u,%u.%03u)", r, g, b, thousandths / 1000,
                 thousandths % 1000);
    }
    return buffer;
}

std::wstring ChapterHtmlToText(const std::wstring& html, const std::wstring& imageFolder) {
    std::vector<std::wstring> lines;
    std::wstring current;
    auto endLine = [&] {
        std::wstring line = Trim(DecodeText(current));
        if (!line.empty()) lines.push_back(OneLine(line));
        current.clear();
    };
    size_t pos = 0;
    while (pos < html.size()) {
        size_t lt = html.find(L'<', pos);
        if (lt == std::wstring::npos) {
            current.append(html, pos, std::wstring::npos);
            break;
        }
        current.append(html, pos, lt - pos);
        if (html.compare(lt, 4, L"<!--") == 0) {
            size_t end = html.find(L"-->", lt + 4);
            pos = end == std::wstring::npos ? html.size() : end + 3;
            continue;
        }
        Tag tag = ReadTag(html, lt);
        if (tag.end == std::wstring::npos || tag.text.empty() ||
            !(std::iswalpha(tag.text[0]) || tag.text[0] == L'/')) {
            current += L'<';  // not a tag: a plain '<'
            pos = lt + 1;
            continue;
        }
        std::wstring name = LowerName(tag.text);
        if (name == L"script" || name == L"style") {
            if (tag.text[0] != L'/') {
                // The element's text is not shown.
                std::wstring close = L"</" + name;
                size_t end = tag.end;
                for (;;) {
                    size_t candidate = html.find(L"</", end);
                    if (candidate == std::wstring::npos) {
                        end = html.size();
                        break;
                    }
                    std::wstring probe = html.substr(candidate, close.size());
                    for (wchar_t& c : probe) c = std::towlower(c);
                    if (probe == close) {
                        Tag closing = ReadTag(html, candidate);
                        end = closing.end == std::wstring::npos ? html.size() : closing.end;
                        break;
                    }
                    end = candidate + 2;
                }
                pos = end;
                continue;
            }
        } else if (name == L"br" || name == L"p" || name == L"div" || name == L"li" ||
                   name == L"tr" || name == L"h1" || name == L"h2" || name == L"h3") {
            endLine();
        } else if (name == L"img") {
            endLine();
            std::wstring src = AttributeValue(tag.text, L"src");
            if (src.rfind(L"file://", 0) == 0) src.erase(0, 7);
            if (IsStoredImagePath(src, imageFolder)) {
                lines.push_back(std::wstring(1, kImageLineMark) + src);
            }
        }
        pos = tag.end;
    }
    endLine();
    std::wstring out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += L'\n';
        out += lines[i];
    }
    return out;
}

std::wstring ChapterListHtmlToText(const std::wstring& html) {
    std::wstring out;
    auto add = [&](const std::wstring& line) {
        if (!out.empty()) out += L'\n';
        out += line;
    };
    size_t pos = 0;
    while (pos < html.size()) {
        size_t lt = html.find(L'<', pos);
        if (lt == std::wstring::npos) break;
        Tag tag = ReadTag(html, lt);
        if (tag.end == std::wstring::npos) break;
        std::wstring name = tag.text.empty() ? std::wstring() : LowerName(tag.text);
        if (name == L"div" && AttributeValue(tag.text, L"class") == L"lanmu_title") {
            size_t close = html.find(L"</div>", tag.end);
            if (close == std::wstring::npos) break;
            add(L"V\t" + OneLine(DecodeText(html.substr(tag.end, close - tag.end))));
            pos = close + 6;
            continue;
        }
        if (name == L"a" && !tag.text.empty() && tag.text[0] != L'/') {
            size_t close = html.find(L"</a>", tag.end);
            if (close == std::wstring::npos) break;
            std::wstring id = AttributeValue(tag.text, L"id");
            bool read = AttributeValue(tag.text, L"class") == L"yidu";
            add(L"C\t" + OneLine(id) + L"\t" + (read ? L"1" : L"0") + L"\t" +
                OneLine(DecodeText(html.substr(tag.end, close - tag.end))));
            pos = close + 4;
            continue;
        }
        pos = tag.end;
    }
    return out;
}

std::wstring WithoutHtmlComments(const std::wstring& text) {
    std::wstring out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find(L"<!--", pos);
        if (open == std::wstring::npos) {
            out.append(text, pos, std::wstring::npos);
            break;
        }
        out.append(text, pos, open - pos);
        size_t close = text.find(L"-->", open + 4);
        pos = close == std::wstring::npos ? text.size() : close + 3;
    }
    return out;
}

std::wstring UnescapeHeaderValue(const std::wstring& text) {
    return DecodeText(text);
}

}  // namespace Korvane
