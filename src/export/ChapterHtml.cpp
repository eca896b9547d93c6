#include "export/ChapterHtml.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

#include "base/MarkupText.h"
#include "base/Strings.h"

namespace Korvane {

namespace {

// Elements that start and end a paragraph.
constexpr std::array<std::string_view, 42> kBlockElements = {
    "address", "article",  "aside",      "blockquote", "body",   "br",     "caption",
    "center",  "dd",       "details",    "dialog",     "dir",    "div",    "dl",
    "dt",      "fieldset", "figcaption", "figure",     "footer", "form",   "h1",
    "h2",      "h3",       "h4",         "h5",         "h6",     "header", "hr",
    "html",    "legend",   "li",         "main",       "menu",   "nav",    "ol",
    "p",       "pre",      "section",    "summary",    "table",  "tr",     "ul",
};

// Elements whose content a reader never sees.
constexpr std::array<std::string_view, 16> kHiddenElements = {
    "applet", "embed",  "head",   "iframe", "math",  "noembed", "noframes", "noscript",
    "object", "option", "script", "select", "style", "svg",     "template", "textarea",
};

template <size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, const xmlChar* name) {
    const std::string_view text = name ? reinterpret_cast<const char*>(name) : "";
    return std::find(names.begin(), names.end(), text) != names.end();
}

bool NameIs(const xmlNode* node, std::string_view name) {
    return node->name && reinterpret_cast<const char*>(node->name) == name;
}

// White space of any script at the ends of a paragraph (the ideographic
// space that indents Chinese paragraphs included).
bool IsEdgeSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v' ||
           c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Control characters carry nothing a reader sees; the parser would stop at
// a zero byte.
bool IsDroppedControl(wchar_t c) {
    return (c < 0x20 && c != L'\t' && c != L'\r' && c != L'\n') || c == 0x7F;
}

class BlockCollector {
public:
    explicit BlockCollector(std::vector<ChapterBlock>& blocks) : blocks_(blocks) {}

    // False when the node's children are not to be visited.
    bool Enter(const xmlNode* node) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            AddText(node->content);
            return false;
        }
        if (node->type != XML_ELEMENT_NODE) return false;
        if (IsOneOf(kHiddenElements, node->name)) return false;
        if (IsOneOf(kBlockElements, node->name)) {
            EndParagraph();
        } else if (NameIs(node, "td") || NameIs(node, "th")) {
            if (!current_.empty() && current_.back() != L' ') current_ += L' ';
        } else if (NameIs(node, "img")) {
            EndParagraph();
            AddImage(node);
        }
        return true;
    }

    void Leave(const xmlNode* node) {
        if (node->type == XML_ELEMENT_NODE && IsOneOf(kBlockElements, node->name)) EndParagraph();
    }

    void EndParagraph() {
        size_t first = 0;
        size_t last = current_.size();
        while (first < last && IsEdgeSpace(current_[first])) ++first;
        while (last > first && IsEdgeSpace(current_[last - 1])) --last;
        if (first < last) {
            blocks_.push_back(
                {ChapterBlock::Kind::Paragraph, current_.substr(first, last - first)});
        }
        current_.clear();
    }

private:
    void AddText(const xmlChar* content) {
        if (!content) return;
        for (wchar_t c : Utf8StringToWide(reinterpret_cast<const char*>(content))) {
            if (c == L'\r' || c == L'\n') {
                EndParagraph();
            } else if (c == L' ' || c == L'\t' || c == L'\f' || c == L'\v') {
                if (current_.empty() || current_.back() != L' ') current_ += L' ';
            } else if (c == 0xA0) {
                current_ += L' ';
            } else if (!IsDroppedControl(c)) {
                current_ += c;
            }
        }
    }

    void AddImage(const xmlNode* node) {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("src"));
        if (!value) return;
        std::wstring src = Utf8StringToWide(reinterpret_cast<const char*>(value));
        xmlFree(value);
        size_t first = 0;
        size_t last = src.size();
        while (first < last && IsAsciiSpace(src[first])) ++first;
        while (last > first && IsAsciiSpace(src[last - 1])) --last;
        if (first < last)
            blocks_.push_back({ChapterBlock::Kind::Image, src.substr(first, last - first)});
    }

    std::vector<ChapterBlock>& blocks_;
    std::wstring current_;
};

struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

std::vector<ChapterBlock> ParseChapterHtml(std::wstring_view html) {
    // The parser's global tables are set up once, before any thread parses.
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;

    std::wstring clean;
    clean.reserve(html.size());
    for (wchar_t c : html) {
        if (!IsDroppedControl(c)) clean += c;
    }
    const std::string bytes = WideToUtf8(clean);
    std::vector<ChapterBlock> blocks;
    if (bytes.empty() || bytes.size() > INT_MAX) return blocks;
    // The encoding is ours, whatever a meta element in the text says; no
    // network, no error output, and no limit on depth or text size, so a
    // chapter with thousands of unclosed tags keeps its text.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE;
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", options));
    if (!doc) return blocks;

    // Depth-first without recursion: a tree may be as deep as the text has
    // unclosed tags.
    BlockCollector collector(blocks);
    xmlNode* node = doc->children;
    while (node) {
        if (collector.Enter(node) && node->children) {
            node = node->children;
            continue;
        }
        for (;;) {
            collector.Leave(node);
            if (node->next) {
                node = node->next;
                break;
            }
            node = node->parent;
            if (!node || node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE) {
                node = nullptr;
                break;
            }
        }
    }
    collector.EndParagraph();
    return blocks;
}

}  // namespace Korvane
