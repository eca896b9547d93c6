// The reader's page files, the values in the header of a cached chapter page,
// and the name and extension parts of a file path. Stateless; any thread.
#pragma once

#include <string>

namespace Korvane {

// Pages of the model folder (installed from the resource pack) and the error
// page of the cache folder. Empty when the data folder is unknown.
std::wstring GetContentPagePath();      // model folder + "content.html"
std::wstring GetChapterListPagePath();  // model folder + "list2.html"
std::wstring GetLoadingPagePath();      // model folder + "loading.html"
std::wstring GetErrorPagePath();        // cache folder + "Error.html"
// The book's contents page in the download folder ("<key>/<key>.list");
// empty when the download folder is unknown.
std::wstring BookListPagePath(const std::wstring& siteId, const std::wstring& storyId);

// The book's cover when it has been downloaded, else empty (the book's
// folder is created either way).
std::wstring GetBookCoverPathIfExists(const std::wstring& siteId, const std::wstring& storyId);

// The value of Name=<[value]> in a cached page's header: letter case of the
// name aside, the shortest value, the first occurrence; empty when absent.
std::wstring ExtractTaggedValue(const std::wstring& text, const std::wstring& name);

// Extension of the last path component with its dot (".txt"); empty when
// that component has none. '/' and '\' separate components.
std::wstring GetExtensionOfPath(const std::wstring& path);
// The last path component without its extension.
std::wstring GetFileTitleOfPath(const std::wstring& path);

}  // namespace Korvane
