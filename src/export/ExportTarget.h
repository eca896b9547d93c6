// Where an export is written: the book's title made into a file name that
// fits the file system, and a name that never replaces another book's
// export. A book remembers the files it was exported to, so exporting it
// again replaces its own file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Korvane {

// The longest name of a folder entry, in UTF-8 bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

// At most maxBytes of text's UTF-8 form, cut at a character boundary.
std::wstring CutToUtf8Bytes(const std::wstring& text, size_t maxBytes);

// MakeSafeFileName(stem) followed by tail, the stem cut at a character
// boundary (and blanks at the end of a cut stem removed) so that the whole
// name fits kMaxFileNameBytes.
std::wstring FitFileName(const std::wstring& stem, const std::wstring& tail);

// The files a book was exported to, kept as "exports.lst" in the book's
// folder (UTF-8, one absolute path a line, the latest last). Without a book
// folder the book owns nothing and nothing is kept.
class ExportRecord {
public:
    explicit ExportRecord(const std::wstring& bookFolder);

    // Whether path names a file this book was exported to.
    bool Owns(const std::wstring& path) const;
    // Remembers path (the latest 64 paths are kept).
    void Add(const std::wstring& path);

private:
    std::wstring file_;
    std::vector<std::wstring> paths_;
};

// The path of a book's export in folder (ending with '/'): the first of
// "<title><extension>", "<title>（<site>）<extension>", "<title>（<site> 2）
// <extension>", "<title>（<site> 3）<extension>"... (without a site name
// "<title>（2）<extension>"...) at which nothing exists or a file the record
// owns. Every name fits kMaxFileNameBytes. Empty when none of the first
// thousand names is free.
std::wstring ChooseExportPath(const std::wstring& folder, const std::wstring& title,
                              const std::wstring& siteName, const std::wstring& extension,
                              const ExportRecord& record);

}  // namespace Korvane
