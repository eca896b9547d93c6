// The XHTML the EPUB exporter writes for a chapter: paragraphs of text and
// the chapter's images, from the chapter's cached HTML.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ChapterHtml.h"

namespace Korvane {

// Media type and file extension of an image by its first bytes (JPEG, PNG,
// GIF); both empty for anything else.
struct ImageKind {
    std::wstring mediaType;
    std::wstring extension;  // with the dot
};
ImageKind SniffImageKind(std::string_view head);

// The file name an image src names inside the book folder, or empty when
// the src is anything else. Taken: a plain file name ("a.png"), or the
// book folder's own path followed by a plain file name (as the site engine
// writes the images it stores). Refused: empty names, "." and "..", names
// holding '\' or ':', other folders, relative paths with folders, schemes.
std::wstring BookImageName(const std::wstring& src, const std::wstring& bookFolder);

// A chapter's HTML as page content, block by block (ParseChapterHtml): each
// paragraph a <p> with markup characters escaped; each image whose src
// `image` turns into an address (non-empty) an image block, the others left
// out.
std::wstring BuildChapterBody(const std::wstring& html,
                              const std::function<std::wstring(const std::wstring&)>& image);
// The same from the chapter's blocks.
std::wstring BuildChapterBody(const std::vector<ChapterBlock>& blocks,
                              const std::function<std::wstring(const std::wstring&)>& image);

// A title or chapter name as plain text: named and numeric references
// decoded.
std::wstring DecodeNameEntities(const std::wstring& name);

}  // namespace Korvane
