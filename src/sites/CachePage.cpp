#include "sites/CachePage.h"

#include <cwctype>
#include <mutex>

#include "base/MarkupText.h"
#include "base/Strings.h"
#include "base/ZRResource.h"

namespace Korvane {

namespace {

constexpr unsigned kPageTemplateId = 602;

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f';
}

bool IsNameChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'-' || c == L'_' || c == L':';
}

// Decodes numeric character references and drops blanks and control
// characters, as a browser does before it reads the scheme of an address.
std::wstring NormaliseAddress(const std::wstring& value) {
    std::wstring out;
    for (size_t i = 0; i < value.size(); ++i) {
        wchar_t c = value[i];
        if (c == L'&' && i + 2 < value.size() && value[i + 1] == L'#') {
            size_t j = i + 2;
            bool hex = j < value.size() && (value[j] == L'x' || value[j] == L'X');
            if (hex) ++j;
            unsigned long code = 0;
            size_t digits = 0;
            while (j < value.size() && digits < 8 && std::iswxdigit(value[j]) &&
                   (hex || std::iswdigit(value[j]))) {
                code = code * (hex ? 16 : 10) + (std::iswdigit(value[j])
                                                     ? value[j] - L'0'
                                                     : (LowerAscii(value[j]) - L'a' + 10));
                ++j;
                ++digits;
            }
            if (digits) {
                if (j < value.size() && value[j] == L';') ++j;
                c = static_cast<wchar_t>(code);
                i = j - 1;
            }
        }
        if (c <= 0x20 || c == 0x7f) continue;
        out += LowerAscii(c);
    }
    return out;
}

bool IsScriptAddress(const std::wstring& value) {
    std::wstring v = NormaliseAddress(value);
    return v.rfind(L"javascript:", 0) == 0 || v.rfind(L"vbscript:", 0) == 0;
}

// Rebuilds one start or end tag (text between '<' and '>') without event
// attributes and script addresses.
std::wstring CleanTag(const std::wstring& tag) {
    size_t i = 0;
    if (i < tag.size() && tag[i] == L'/') ++i;
    while (i < tag.size() && IsNameChar(tag[i])) ++i;
    std::wstring out = tag.substr(0, i);
    bool selfClosing = false;
    while (i < tag.size()) {
        while (i < tag.size() && (IsBlank(tag[i]) || tag[i] == L'/')) {
            if (tag[i] == L'/') selfClosing = true;
            ++i;
        }
        if (i >= tag.size()) break;
        selfClosing = false;
        size_t nameStart = i;
        while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != L'=' && tag[i] != L'/') ++i;
        if (i == nameStart) {  // a stray '='
            ++i;
            continue;
        }
        std::wstring name = tag.substr(nameStart, i - nameStart);
        size_t afterName = i;
        while (i < tag.size() && IsBlank(tag[i])) ++i;
        std::wstring value;
        bool hasValue = false;
        if (i < tag.size() && tag[i] == L'=') {
            hasValue = true;
            ++i;
            while (i < tag.size() && IsBlank(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == L'"' || tag[i] == L'\'')) {
                wchar_t q = tag[i++];
                size_t end = tag.find(q, i);
                if (end == std::wstring::npos) end = tag.size();
                value = tag.substr(i, end - i);
                i = end < tag.size() ? end + 1 : end;
            } else {
                size_t start = i;
                while (i < tag.size() && !IsBlank(tag[i])) ++i;
                value = tag.substr(start, i - start);
            }
        } else {
            i = afterName;
        }
        std::wstring lower;
        for (wchar_t c : name) lower += LowerAscii(c);
        if (lower.size() > 2 && lower.compare(0, 2, L"on") == 0) continue;
        // A whole document, scripts included, in the page's own origin.
        if (lower == L"srcdoc") continue;
        if (hasValue && IsScriptAddress(value)) continue;
        out += L' ';
        out += name;
        if (hasValue) {
            // Always double-quoted: an unquoted value may hold both quote
            // characters. '<' goes as a reference too, so that no value can
            // end a raw-text element such as noscript or style early.
            out += L"=\"";
            for (wchar_t c : value) {
                if (c == L'"') {
                    out += L"&quot;";
                } else if (c == L'<') {
                    out += L"&lt;";
                } else {
                    out += c;
                }
            }
            out += L'"';
        }
    }
    if (selfClosing) out += L" /";
    return out;
}

// End of a tag that starts at `lt` ('<'), quotes respected; npos when open.
size_t TagEnd(const std::wstring& html, size_t lt) {
    wchar_t quote = 0;
    for (size_t i = lt + 1; i < html.size(); ++i) {
        wchar_t c = html[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            // Quotes only open inside an attribute value (after '=').
            size_t k = i;
            while (k > lt && IsBlank(html[k - 1])) --k;
            if (k > lt && html[k - 1] == L'=') quote = c;
        } else if (c == L'>') {
            return i;
        }
    }
    return std::wstring::npos;
}

}  // namespace

std::wstring LoadChapterPageTemplate() {
    // Every chapter page is made from it: decoded once the resource is there.
    static std::mutex mutex;
    static std::wstring decoded;
    std::lock_guard<std::mutex> guard(mutex);
    if (!decoded.empty()) return decoded;
    auto data = FindResourceData("HTML", kPageTemplateId);
    if (!data) return {};
    std::string bytes(*data);
    size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    decoded = Utf8StringToWide(bytes);
    return decoded;
}

std::wstring FillTemplateFields(const std::wstring& templ,
                                const std::vector<std::pair<std::wstring, std::wstring>>& fields) {
    // Room for every value once: a page grown by doubling holds up to twice
    // a big chapter while it is filled.
    std::size_t size = templ.size();
    for (const auto& field : fields) size += field.second.size();
    std::wstring out;
    out.reserve(size);
    size_t pos = 0;
    while (pos < templ.size()) {
        size_t open = templ.find(L"{#", pos);
        if (open == std::wstring::npos) break;
        size_t close = templ.find(L"#}", open + 2);
        if (close == std::wstring::npos) break;
        std::wstring name = templ.substr(open + 2, close - open - 2);
        TrimLeft(name, L" \t\r\n");
        TrimRight(name, L" \t\r\n");
        const std::wstring* value = nullptr;
        for (const auto& field : fields) {
            if (CompareNoCase(field.first, name) == 0) {
                value = &field.second;
                break;
            }
        }
        if (!value || name.find(L"{#") != std::wstring::npos) {
            out.append(templ, pos, open + 2 - pos);
            pos = open + 2;
            continue;
        }
        out.append(templ, pos, open - pos);
        out += *value;
        pos = close + 2;
    }
    out.append(templ, pos, std::wstring::npos);
    return out;
}

std::wstring HtmlEscape(const std::wstring& text) {
    return EscapeMarkup(text, MarkupQuotes::DoubleAndSingle);
}

std::wstring JsStringEscape(const std::wstring& text) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring out;
    auto unit = [&](unsigned u) {
        out += L"\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
    };
    for (wchar_t c : text) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
            c == L' ' || c == L'_' || c == L'.' || c == L'-') {
            out += c;
        } else if (static_cast<unsigned long>(c) > 0xFFFF) {
            unsigned long v = static_cast<unsigned long>(c) - 0x10000;
            unit(0xD800 + static_cast<unsigned>(v >> 10));
            unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
        } else {
            unit(static_cast<unsigned>(c));
        }
    }
    return out;
}

std::wstring SanitizeChapterHtml(const std::wstring& html) {
    std::wstring out;
    out.reserve(html.size());
    size_t pos = 0;
    while (pos < html.size()) {
        size_t lt = html.find(L'<', pos);
        if (lt == std::wstring::npos) {
            out.append(html, pos, std::wstring::npos);
            break;
        }
        out.append(html, pos, lt - pos);
        if (html.compare(lt, 4, L"<!--") == 0) {
            // Comments are dropped: a browser ends one earlier than "-->" in
            // some spellings ("<!-->", "--!>") and reads none inside raw-text
            // elements, so a copied comment could carry live markup.
            size_t end = html.find(L"-->", lt + 4);
            pos = end == std::wstring::npos ? html.size() : end + 3;
            continue;
        }
        bool closing = lt + 1 < html.size() && html[lt + 1] == L'/';
        size_t nameAt = lt + (closing ? 2 : 1);
        if (nameAt >= html.size() || !std::iswalpha(html[nameAt])) {
            out += L"&lt;";
            pos = lt + 1;
            continue;
        }
        size_t gt = TagEnd(html, lt);
        if (gt == std::wstring::npos) {
            // An unfinished tag at the end: keep it as text.
            out += HtmlEscape(html.substr(lt));
            break;
        }
        bool script = HasWordAt(html, nameAt, L"script") &&
                      (nameAt + 6 >= html.size() || !IsNameChar(html[nameAt + 6]));
        if (script && !closing) {
            // Drop the element up to and including its end tag.
            size_t end = gt + 1;
            for (;;) {
                size_t candidate = html.find(L"</", end);
                if (candidate == std::wstring::npos) {
                    end = html.size();
                    break;
                }
                if (HasWordAt(html, candidate + 2, L"script")) {
                    size_t close = html.find(L'>', candidate);
                    end = close == std::wstring::npos ? html.size() : close + 1;
                    break;
                }
                end = candidate + 2;
            }
            pos = end;
            continue;
        }
        if (script) {
            pos = gt + 1;
            continue;
        }
        out += L'<';
        out += CleanTag(html.substr(lt + 1, gt - lt - 1));
        out += L'>';
        pos = gt + 1;
    }
    return out;
}

std::wstring BuildChapterPage(const std::wstring& templ, const std::wstring& chapterName,
                              const std::wstring& author, const std::wstring& siteName,
                              const std::wstring& content, const std::wstring& now) {
    return FillTemplateFields(templ, {{L"LastDateTime", now},
                                      {L"Title", HtmlEscape(chapterName)},
                                      {L"Author", HtmlEscape(author)},
                                      {L"date", now},
                                      {L"SiteName", HtmlEscape(siteName)},
                                      {L"Content", SanitizeChapterHtml(content)}});
}

std::wstring VolumeTitle(const std::wstring& name) {
    return L"<div class=\"lanmu_title\">" + HtmlEscape(name) + L"</div>";
}

std::wstring ChapterCell(const MCChapterItem& chapter) {
    std::wstring url = L"javascript:Browser('" + JsStringEscape(chapter.ChapterID) + L"')";
    return L"<td><p><a id=\"" + HtmlEscape(chapter.ChapterID) + L"\" href=\"" + HtmlEscape(url) +
           L"\" class=\"" + (chapter.HaveRead ? L"yidu" : L"") + L"\">" +
           HtmlEscape(chapter.ChapterName) + L"</a></p></td>";
}

std::wstring BuildChapterTable(const std::vector<MCChapterItem>& chapters) {
    return BuildChapterTable(chapters, [](const std::wstring&) {});
}

std::wstring BuildChapterListPage(const std::wstring& templ, const std::wstring& title,
                                  const std::wstring& author, const std::wstring& siteName,
                                  const std::wstring& table) {
    return FillTemplateFields(templ, {{L"Title", HtmlEscape(title)},
                                      {L"Author", HtmlEscape(author)},
                                      {L"SiteName", HtmlEscape(siteName)},
                                      {L"Content", table}});
}

}  // namespace Korvane
