// The chapter cache pages of a book folder: the page template (resource 602),
// the chapter page, the chapter-list page with its chapter table, and the
// escaping that keeps values from novel sites from changing what a page
// does when the reading view shows it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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
// Chapter markup without script elements, comments, event-handler and
// srcdoc attributes, and attributes whose value is a javascript: or
// vbscript: address.
std::wstring SanitizeChapterHtml(const std::wstring& html);
// The same on markup in the ANSI code page.
std::string SanitizeChapterHtml(std::string_view html);

// A chapter page: the template with the header fields escaped and the
// content sanitised. `now` fills "LastDateTime" and "date".
std::wstring BuildChapterPage(const std::wstring& templ, const std::wstring& chapterName,
                              const std::wstring& author, const std::wstring& siteName,
                              const std::wstring& content, const std::wstring& now);
// The same page in the ANSI code page, the bytes WritePageFile writes,
// made from content already in that code page: a big chapter never takes a
// wide form, and is sanitised straight into the page.
std::string BuildAnsiChapterPage(const std::wstring& templ, const std::wstring& chapterName,
                                 const std::wstring& author, const std::wstring& siteName,
                                 std::string_view content, const std::wstring& now);

// The chapter table of the list page, four chapters to a row. `onChapter`
// (may be null) is called with each chapter name in turn.
template <class F>
std::wstring BuildChapterTable(const std::vector<MCChapterItem>& chapters, F&& onChapter);
std::wstring BuildChapterTable(const std::vector<MCChapterItem>& chapters);

// The chapter-list page; "LastDateTime" and "date" stay unfilled.
std::wstring BuildChapterListPage(const std::wstring& templ, const std::wstring& title,
                                  const std::wstring& author, const std::wstring& siteName,
                                  const std::wstring& table);
// The same page in the ANSI code page with the table of `count`
// chapters, `chapterAt(i)` giving each: the table is written straight into
// the page, so a long list is never held twice over.
std::string BuildAnsiChapterListPage(const std::wstring& templ, const std::wstring& title,
                                     const std::wstring& author, const std::wstring& siteName,
                                     std::size_t count,
                                     const std::function<MCChapterItem(std::size_t)>& chapterAt);

// One chapter cell of the table.
std::wstring ChapterCell(const MCChapterItem& chapter);
inline constexpr const wchar_t* kChapterTableHead =
    L"<table width=\"100%\" class=\"lanmuTable\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">";
std::wstring VolumeTitle(const std::wstring& name);

// The pieces of the chapter table of `count` chapters in order, each handed
// to `append`; `chapterAt(i)` gives chapter i.
template <class At, class Append, class F>
void WalkChapterTable(std::size_t count, At&& chapterAt, Append&& append, F&& onChapter) {
    std::wstring volume;
    bool volumeTable = false;
    bool rowOpen = false;
    for (size_t i = 0; i < count; ++i) {
        const MCChapterItem& ch = chapterAt(i);
        if (ch.SubVolumnsName != volume) {
            if (volumeTable) append(std::wstring(L"</table>"));
            append(VolumeTitle(ch.SubVolumnsName));
            append(std::wstring(kChapterTableHead));
            volumeTable = true;
        } else if (i == 0) {
            append(std::wstring(kChapterTableHead));
        }
        if (i % 4 == 0) {
            append(std::wstring(rowOpen ? L"</tr><tr>" : L"<tr>"));
            rowOpen = true;
        }
        append(ChapterCell(ch));
        volume = ch.SubVolumnsName;
        onChapter(ch.ChapterName);
    }
    append(std::wstring(L"</tr></table>"));
}

template <class F>
std::wstring BuildChapterTable(const std::vector<MCChapterItem>& chapters, F&& onChapter) {
    std::wstring table;
    WalkChapterTable(
        chapters.size(), [&](std::size_t i) -> const MCChapterItem& { return chapters[i]; },
        [&](const std::wstring& piece) { table += piece; }, onChapter);
    return table;
}

}  // namespace Korvane
