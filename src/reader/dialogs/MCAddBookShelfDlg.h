// The reader's add-to-shelf dialog (layout window "AddBookShelf"): the
// book's cover and name, a category chosen from the list or typed as a new
// one, then "存入书架" puts the book on the shelf under it and tells the
// sink (the reader window) of the history and category changes. The caller
// makes it on the stack with its sink, creates it over the reader window,
// runs ShowModal and reads WasAdded and IsNewCategoryMode.
#pragma once

#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "shared/dialogs/MCLayoutDialog.h"

namespace Korvane {

class ITomelReaderWeb;

class MCAddBookShelfDlg : public MCLayoutDialog {
public:
    // coverImage: an image-attribute text; empty shows the drawn cover.
    // sink: told of the history and category changes; may be null.
    MCAddBookShelfDlg(std::wstring siteId, std::wstring storyId, std::wstring bookName,
                      std::wstring coverImage, ITomelReaderWeb* sink);
    std::wstring GetWindowClassName() const override { return L"AddBookShelfDlg"; }
    void Notify(ZRNotifyMsg& msg) override;

    // Fills the category list from the database, without "全部".
    void FillCategories();
    // Puts the book on the shelf under the chosen or new category.
    void AddToShelf();
    void SetNewCategoryMode(bool on);

    // Whether the book went on the shelf.
    bool WasAdded() const { return Added; }
    // Whether the category was typed as a new one rather than chosen.
    bool IsNewCategoryMode() const { return NewCategoryMode; }

private:
    std::wstring SiteID, StoryID, BookName, CoverImage;
    std::vector<MCCategoryRecord> Categories;
    bool ViewShelfClicked = false;
    bool ReadNowClicked = false;
    bool NewCategoryMode = false;
    bool Added = false;
    ITomelReaderWeb* Sink = nullptr;

    void InitControls();
    void ShowControl(int id, bool visible);
};

// The cover of the book as an image-attribute text: its cover file when it
// has one, else the drawn cover of the reader's resources.
std::wstring BookCoverImage(const std::wstring& siteId, const std::wstring& storyId);

}  // namespace Korvane
