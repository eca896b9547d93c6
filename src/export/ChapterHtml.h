// A cached chapter's HTML as what a reader sees of it: paragraphs of plain
// text and images, in page order. The HTML is parsed by libxml2's HTML
// parser, which takes tag soup as browsers do (unclosed and stray tags,
// attributes in any quoting, every named reference), so no tag ever comes
// through as text. Both the exporters and the reading view's page text take
// a chapter through this one pass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Korvane {

struct ChapterBlock {
    enum class Kind { Paragraph, Image };
    Kind kind = Kind::Paragraph;
    // A paragraph: its text, references decoded, white space at both ends
    // removed, never empty. An image: its src attribute as written (references
    // decoded), never empty.
    std::wstring text;

    bool operator==(const ChapterBlock&) const = default;
};

// The blocks of a chapter. A paragraph ends at a line break in the text and
// at the start and end of every block element (p, div, br, headings, list
// items, table rows, blockquote, center, hr...); inline elements (i, b,
// span, font, a...) keep their text in the paragraph, table cells of a row
// are joined by a blank. Runs of blanks and tabs count as one blank, and a
// no-break space as a blank. Scripts, styles, the head, comments, forms'
// lists and embedded objects show nothing. An img with a src ends the
// paragraph and stands as an image block.
std::vector<ChapterBlock> ParseChapterHtml(std::wstring_view html);

}  // namespace Korvane
