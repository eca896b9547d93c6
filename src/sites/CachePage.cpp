#include "sites/CachePage.h"

#include <cwctype>
#include <iterator>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "base/MarkupText.h"
#include "base/Strings.h"
#include "base/ZRResource.h"
#include "platform/core/Text.h"

namespace Korvane {

namespace {

constexpr unsigned kPageTemplateId = 602;

// The page writers work on wide text and on ANSI text alike.
// In the ANSI form every character that markup gives a meaning (blanks,
// quotes, '<', '>', '=', '/', '&', '#') is a byte below 0x40, which is
// never the second byte of a double-byte character; names and keywords are
// ASCII and begin at such a byte. So the same scan reads both forms.
template <class Char>
using Text = std::basic_string<Char>;
template <class Char>
using View = std::basic_string_view<Char>;

// An ASCII literal in either form.
template <class Char>
Text<Char> Lit(const char* ascii) {
    return Text<Char>(ascii, ascii + std::char_traits<char>::length(ascii));
}

// The unit as an unsigned number (bytes of the ANSI form are 0x00 to 0xFF).
template <class Char>
unsigned long Unit(Char c) {
    return static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(c));
}

template <class Char>
bool IsBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

template <class Char>
bool IsNameChar(Char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':';
}

template <class Char>
Char Lower(Char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

// A tag name's first character: a letter (in the ANSI form, an ASCII one).
bool IsTagNameStart(wchar_t c) {
    return std::iswalpha(c);
}
bool IsTagNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// HasWordAt for either form; word is lower-case ASCII.
template <class Char>
bool HasWord(View<Char> text, size_t pos, const char* word) {
    const size_t length = std::char_traits<char>::length(word);
    if (pos > text.size() || length > text.size() - pos) return false;
    for (size_t i = 0; i < length; ++i) {
        if (Lower(text[pos + i]) != static_cast<Char>(word[i])) return false;
    }
    return true;
}

// & < > " ' as character references.
template <class Char>
void AppendEscaped(Text<Char>& out, View<Char> text) {
    for (Char c : text) {
        switch (c) {
            case '&':
                out += Lit<Char>("&amp;");
                break;
            case '<':
                out += Lit<Char>("&lt;");
                break;
            case '>':
                out += Lit<Char>("&gt;");
                break;
            case '"':
                out += Lit<Char>("&quot;");
                break;
            case '\'':
                out += Lit<Char>("&#39;");
                break;
            default:
                out += c;
        }
    }
}

// Decodes numeric character references and drops blanks and control
// characters, as a browser does before it reads the scheme of an address.
// Only compared with ASCII schemes, so the ANSI form's bytes stand for
// themselves.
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
            while (j < value.size() && digits < 8) {
                const wchar_t u = value[j];
                const int d =
                    hex ? platform::HexDigitValue(u) : (u >= L'0' && u <= L'9' ? u - L'0' : -1);
                if (d < 0) break;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d);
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

template <class Char>
bool IsScriptAddress(const Text<Char>& value) {
    std::wstring wide;
    wide.reserve(value.size());
    for (Char c : value) wide += static_cast<wchar_t>(Unit(c));
    std::wstring v = NormaliseAddress(wide);
    return v.rfind(L"javascript:", 0) == 0 || v.rfind(L"vbscript:", 0) == 0;
}

// Rebuilds one start or end tag (text between '<' and '>') without event
// attributes and script addresses.
template <class Char>
Text<Char> CleanTag(const Text<Char>& tag) {
    size_t i = 0;
    if (i < tag.size() && tag[i] == '/') ++i;
    while (i < tag.size() && IsNameChar(tag[i])) ++i;
    Text<Char> out = tag.substr(0, i);
    bool selfClosing = false;
    while (i < tag.size()) {
        while (i < tag.size() && (IsBlank(tag[i]) || tag[i] == '/')) {
            if (tag[i] == '/') selfClosing = true;
            ++i;
        }
        if (i >= tag.size()) break;
        selfClosing = false;
        size_t nameStart = i;
        while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
        if (i == nameStart) {  // a stray '='
            ++i;
            continue;
        }
        Text<Char> name = tag.substr(nameStart, i - nameStart);
        size_t afterName = i;
        while (i < tag.size() && IsBlank(tag[i])) ++i;
        Text<Char> value;
        bool hasValue = false;
        if (i < tag.size() && tag[i] == '=') {
            hasValue = true;
            ++i;
            while (i < tag.size() && IsBlank(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                Char q = tag[i++];
                size_t end = tag.find(q, i);
                if (end == Text<Char>::npos) end = tag.size();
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
        Text<Char> lower;
        for (Char c : name) lower += Lower(c);
        if (lower.size() > 2 && lower.compare(0, 2, Lit<Char>("on")) == 0) continue;
        // A whole document, scripts included, in the page's own origin.
        if (lower == Lit<Char>("srcdoc")) continue;
        if (hasValue && IsScriptAddress(value)) continue;
        out += ' ';
        out += name;
        if (hasValue) {
            // Always double-quoted: an unquoted value may hold both quote
            // characters. '<' goes as a reference too, so that no value can
            // end a raw-text element such as noscript or style early.
            out += Lit<Char>("=\"");
            for (Char c : value) {
                if (c == '"') {
                    out += Lit<Char>("&quot;");
                } else if (c == '<') {
                    out += Lit<Char>("&lt;");
                } else {
                    out += c;
                }
            }
            out += '"';
        }
    }
    if (selfClosing) out += Lit<Char>(" /");
    return out;
}

// End of a tag that starts at `lt` ('<'), quotes respected; npos when open.
template <class Char>
size_t TagEnd(View<Char> html, size_t lt) {
    Char quote = 0;
    for (size_t i = lt + 1; i < html.size(); ++i) {
        Char c = html[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            // Quotes only open inside an attribute value (after '=').
            size_t k = i;
            while (k > lt && IsBlank(html[k - 1])) --k;
            if (k > lt && html[k - 1] == '=') quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return View<Char>::npos;
}

// SanitizeChapterHtml, appending to `out`.
template <class Char>
void AppendSanitized(Text<Char>& out, View<Char> html) {
    const Text<Char> openText = Lit<Char>("<!--"), closeText = Lit<Char>("-->");
    const Text<Char> endTag = Lit<Char>("</");
    size_t pos = 0;
    while (pos < html.size()) {
        size_t lt = html.find(Char('<'), pos);
        if (lt == View<Char>::npos) {
            out.append(html.substr(pos));
            break;
        }
        out.append(html.substr(pos, lt - pos));
        if (html.compare(lt, 4, openText) == 0) {
            // Comments are dropped: a browser ends one earlier than "-->" in
            // some spellings ("<!-->", "--!>") and reads none inside raw-text
            // elements, so a copied comment could carry live markup.
            size_t end = html.find(closeText, lt + 4);
            pos = end == View<Char>::npos ? html.size() : end + 3;
            continue;
        }
        bool closing = lt + 1 < html.size() && html[lt + 1] == '/';
        size_t nameAt = lt + (closing ? 2 : 1);
        if (nameAt >= html.size() || !IsTagNameStart(html[nameAt])) {
            out += Lit<Char>("&lt;");
            pos = lt + 1;
            continue;
        }
        size_t gt = TagEnd(html, lt);
        if (gt == View<Char>::npos) {
            // An unfinished tag at the end: keep it as text.
            AppendEscaped(out, html.substr(lt));
            break;
        }
        bool script = HasWord(html, nameAt, "script") &&
                      (nameAt + 6 >= html.size() || !IsNameChar(html[nameAt + 6]));
        if (script && !closing) {
            // Drop the element up to and including its end tag.
            size_t end = gt + 1;
            for (;;) {
                size_t candidate = html.find(endTag, end);
                if (candidate == View<Char>::npos) {
                    end = html.size();
                    break;
                }
                if (HasWord(html, candidate + 2, "script")) {
                    size_t close = html.find(Char('>'), candidate);
                    end = close == View<Char>::npos ? html.size() : close + 1;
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
        out += '<';
        out += CleanTag(Text<Char>(html.substr(lt + 1, gt - lt - 1)));
        out += '>';
        pos = gt + 1;
    }
}

// Walks a template: literal pieces go to `text`, the value of each known
// placeholder "{# name #}" (names without case) to `field` by its index in
// `names`. Unknown names stay as they are.
template <class TextFn, class FieldFn>
void WalkTemplate(const std::wstring& templ, const std::vector<const wchar_t*>& names,
                  TextFn&& text, FieldFn&& field) {
    size_t pos = 0;
    while (pos < templ.size()) {
        size_t open = templ.find(L"{#", pos);
        if (open == std::wstring::npos) break;
        size_t close = templ.find(L"#}", open + 2);
        if (close == std::wstring::npos) break;
        std::wstring name = templ.substr(open + 2, close - open - 2);
        TrimLeft(name, L" \t\r\n");
        TrimRight(name, L" \t\r\n");
        size_t index = names.size();
        for (size_t i = 0; i < names.size(); ++i) {
            if (CompareNoCase(names[i], name) == 0) {
                index = i;
                break;
            }
        }
        if (index == names.size() || name.find(L"{#") != std::wstring::npos) {
            text(std::wstring_view(templ).substr(pos, open + 2 - pos));
            pos = open + 2;
            continue;
        }
        text(std::wstring_view(templ).substr(pos, open - pos));
        field(index);
        pos = close + 2;
    }
    text(std::wstring_view(templ).substr(pos));
}

// Wide text appended in the ANSI code page.
void AppendAnsi(std::string& out, std::wstring_view text) {
    // Markup and numbers are ASCII: most pieces need no conversion.
    bool ascii = true;
    for (wchar_t c : text) ascii = ascii && c >= 0 && c < 0x80;
    if (!ascii) {
        out += WideToAnsi(text);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[at + i] = static_cast<char>(text[i]);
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
    std::vector<const wchar_t*> names;
    for (const auto& field : fields) {
        size += field.second.size();
        names.push_back(field.first.c_str());
    }
    std::wstring out;
    out.reserve(size);
    WalkTemplate(
        templ, names, [&](std::wstring_view piece) { out += piece; },
        [&](size_t index) { out += fields[index].second; });
    return out;
}

std::wstring HtmlEscape(const std::wstring& text) {
    return EscapeMarkup(text, MarkupQuotes::DoubleAndSingle);
}

std::wstring SanitizeChapterHtml(const std::wstring& html) {
    std::wstring out;
    out.reserve(html.size());
    AppendSanitized<wchar_t>(out, html);
    return out;
}

std::string SanitizeChapterHtml(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    AppendSanitized<char>(out, html);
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

std::string BuildAnsiChapterPage(const std::wstring& templ, const std::wstring& chapterName,
                                 const std::wstring& author, const std::wstring& siteName,
                                 std::string_view content, const std::wstring& now) {
    const std::string nowText = WideToAnsi(now);
    const std::string fields[] = {nowText, WideToAnsi(HtmlEscape(chapterName)),
                                  WideToAnsi(HtmlEscape(author)), nowText,
                                  WideToAnsi(HtmlEscape(siteName))};
    const std::vector<const wchar_t*> names = {L"LastDateTime", L"Title",    L"Author",
                                               L"date",         L"SiteName", L"Content"};
    // Room for the sanitised content with a margin for the quotes and
    // references it may gain: a page grown by doubling holds up to three
    // times a big chapter while it moves.
    std::size_t size = templ.size() * 2 + content.size() + content.size() / 8;
    for (const std::string& field : fields) size += field.size();
    std::string page;
    page.reserve(size);
    WalkTemplate(
        templ, names, [&](std::wstring_view piece) { AppendAnsi(page, piece); },
        [&](size_t index) {
            if (index < std::size(fields)) {
                page += fields[index];
            } else {
                AppendSanitized<char>(page, content);
            }
        });
    return page;
}

std::wstring VolumeTitle(const std::wstring& name) {
    return L"<div class=\"lanmu_title\">" + HtmlEscape(name) + L"</div>";
}

std::wstring ChapterCell(const MCChapterItem& chapter) {
    std::wstring url =
        L"javascript:Browser('" + EscapeUnicodeExceptPlain(chapter.ChapterID) + L"')";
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

std::string BuildAnsiChapterListPage(const std::wstring& templ, const std::wstring& title,
                                     const std::wstring& author, const std::wstring& siteName,
                                     std::size_t count,
                                     const std::function<MCChapterItem(std::size_t)>& chapterAt) {
    const std::string fields[] = {WideToAnsi(HtmlEscape(title)), WideToAnsi(HtmlEscape(author)),
                                  WideToAnsi(HtmlEscape(siteName))};
    const std::vector<const wchar_t*> names = {L"Title", L"Author", L"SiteName", L"Content"};
    auto walk = [&](auto&& append) {
        WalkTemplate(
            templ, names, [&](std::wstring_view piece) { append(piece); },
            [&](size_t index) {
                if (index < std::size(fields)) {
                    append(fields[index]);
                    return;
                }
                WalkChapterTable(
                    count, chapterAt, [&](const std::wstring& piece) { append(piece); },
                    [](const std::wstring&) {});
            });
    };
    // Two walks: the first counts the bytes, so that the page is made at its
    // size (one grown by doubling holds up to three times the table while it
    // moves).
    std::string page;
    std::string piece;
    auto toAnsi = [&](const auto& text) -> const std::string& {
        if constexpr (std::is_same_v<std::decay_t<decltype(text)>, std::string>) {
            return text;
        } else {
            piece.clear();
            AppendAnsi(piece, text);
            return piece;
        }
    };
    std::size_t size = 0;
    walk([&](const auto& text) { size += toAnsi(text).size(); });
    page.reserve(size);
    walk([&](const auto& text) { page += toAnsi(text); });
    return page;
}

}  // namespace Korvane
