// A local text file read in the reading view: the file's text, escaped, in
// the local reading page (HTML 605), written as "Content_Local.html" into
// the download folder's "LocalRead" folder; and the file's scroll place,
// kept per file title in "LocalRead/Scroll.ini". UI thread.
#pragma once

#include <string>

namespace Korvane {

class LocalTextPage {
public:
    // Loads the page template.
    LocalTextPage();

    // The file shown; empty when none.
    const std::wstring& Path() const;
    void SetPath(const std::wstring& path);
    // The file's title: its name without folder and extension.
    std::wstring Title() const;
    // The file is a text file (".txt" in any letter case); only those are
    // shown.
    bool IsTextFile() const;

    // The page for the file: its text with each line end as a line break, a bar
    // of buttons and a link back to a book list that saved pages may hold
    // left out, at the zoom step given.
    std::wstring BuildPage(int zoom) const;
    // The folder the page is written to ("LocalRead/" of the download
    // folder); empty without a download folder.
    static std::wstring Folder();
    // Writes the page as "Content_Local.html" into the folder, which must
    // exist; the path, or empty when the file cannot be written.
    static std::wstring WritePage(const std::wstring& folder, const std::wstring& page);

    // The file's scroll place in the scroll file, (0, 0) when none is kept.
    void LoadPlace(int& hScroll, int& vScroll) const;
    void SavePlace(int hScroll, int vScroll) const;

private:
    std::wstring path_;
    std::wstring template_;
};

// The local reading page template (HTML 605) as text; empty without it.
std::wstring LoadLocalPageTemplate();

// The name of the local reading page, as the browser's address ends.
inline constexpr wchar_t kLocalPageName[] = L"Content_Local.html";

}  // namespace Korvane
