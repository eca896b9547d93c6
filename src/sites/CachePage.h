// The chapter cache pages of a book folder: the page template (resource 602),
// the chapter page, the chapter-list page with its chapter table, and the
// escaping that keeps values from novel sites from changing what a page
// does when the reading view shows it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sites/MCChapterItem.h"

namespace Korvane {

// The page template as wide text (resource HTML 602, UTF-8); empty when the
// program carries no such resource.
std::wstring LoadChapterPageTemplate();

// Fills the placeholders "{# name #}" of a template in one pass: names are
// matched without case, values are inserted literally and never searched
// again, unknown names stay as they are.
std::wstring FillTemplateFields(const std::wstring& templ,
                                const std::vector<std::pair<std::wstring, std::wstring>>& fields);

// & < > " ' as character references.
std::wstring HtmlEscape(const std::wstring& text);
// Text for a single- or double-quoted JavaScript string: everything but
// letters, digits, blank, '_', '.' and '-' as \uXXXX escapes.
std::wstring JsStringEscape(const std::wstring& text);
// Chapter markup without script elements, comments, event-handler and
// srcdoc attributes, and attributes whose value is a javascript: or
// vbscript: address.
std::wstring SanitizeChapterHtml(const std::wstring& html);

// A chapter page: the template with the header fields escaped and the
// content sanitised. `now` fills "LastDateTime" and "date".
std::wstring BuildChapterPage(const std::wstring& templ, const std::wstring& chapterName,
                              const std::wstring& author, const std::wstring& siteName,
                              const std::wstring& content, const std::wstring& now);

// The chapter table of the list page, four chapters to a row. `onChapter`
// (may be null) is called with each chapter name in turn.
template <class F>
std::wstring BuildChapterTable(const std::vector<MCChapterItem>& chapters, F&& onChapter);
std::wstring BuildChapterTable(const std::vector<MCChapterItem>& chapters);

// The chapter-list page; "LastDateTime" and "date" stay unfilled.
std::wstring BuildChapterListPage(const std::wstring& templ, const std::wstring& title,
                                  const std::wstring& author, const std::wstring& siteName,
                                  const std::wstring& table);

// One chapter cell of the table.
std::wstring ChapterCell(const MCChapterItem& chapter);
inline constexpr const wchar_t* kChapterTableHead =
    L"<table width=\"100%\" class=\"lanmuTable\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">";
std::wstring VolumeTitle(const std::wstring& name);

template <class F>
std::wstring BuildChapterTable(const std::vector<MCChapterItem>& chapters, F&& onChapter) {
    std::wstring table;
    std::wstring volume;
    bool volumeTable = false;
    bool rowOpen = false;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const MCChapterItem& ch = chapters[i];
        if (ch.SubVolumnsName != volume) {
            if (volumeTable) table += L"</table>";
            table += VolumeTitle(ch.SubVolumnsName);
            table += kChapterTableHead;
            volumeTable = true;
        } else if (i == 0) {
            table += kChapterTableHead;
        }
        if (i % 4 == 0) {
            if (rowOpen) table += L"</tr>";
            table += L"<tr>";
            rowOpen = true;
        }
        table += ChapterCell(ch);
        volume = ch.SubVolumnsName;
        onChapter(ch.ChapterName);
    }
    table += L"</tr></table>";
    return table;
}

}  // namespace Korvane
