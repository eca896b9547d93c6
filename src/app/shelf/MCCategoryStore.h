// The bookshelf categories in the database: adding (at most sixteen),
// renaming (the books move with the name), removing (only an empty one) and
// ordering. The category manager and the category tabs of the main window
// both go through it; each change that the service keeps is handed to the
// shelf's sync.
#pragma once

#include <string>
#include <vector>

#include "database/MCBookRecords.h"

namespace Korvane {

class IShelfSync;

// How a category change ended; the refusals name the message to show.
enum class MCCategoryResult {
    kDone,
    kNothing,     // cancelled, empty, unchanged, or nothing to move
    kTooMany,     // "最多只能建16个书架分类"
    kExists,      // another category has that name
    kHoldsBooks,  // "此分类有书籍，不能删除!"
    kFailed,      // the database refused; nothing changed
};

// A shelf book that a rename moved: its new row, its previous record ID and
// whether its ModifyHistory operation was sent (else queued or refused).
struct MCMovedBook {
    MCBookRecord book;
    std::wstring previousId;
    bool sent = false;
};

class MCCategoryStore {
public:
    static constexpr std::size_t kMaxCategories = 16;

    explicit MCCategoryStore(IShelfSync& sync) : sync_(sync) {}

    // The categories, highest CategoryIndex first.
    static std::vector<MCCategoryRecord> Load();
    // Shelf books whose category has exactly that name.
    static int CountShelfBooks(const std::wstring& name);

    // A new category of that name (trimmed) with a new ID and index 0.
    MCCategoryResult Add(const std::wstring& name);
    // The category and every book of it take the new name (trimmed) in one
    // transaction; the category gets a new ID and keeps its index, and
    // every book of it a new record ID. The category goes to the service as
    // a delete and an add, each moved shelf book as ModifyHistory; `moved`
    // (may be null) receives those books.
    MCCategoryResult Rename(const std::wstring& oldName, const std::wstring& newName,
                            std::vector<MCMovedBook>* moved = nullptr);
    // Removes a category that holds no shelf book.
    MCCategoryResult Remove(const std::wstring& name);
    // Moves the category at `position` of `ordered` (the order of Load)
    // one place up or down by renumbering CategoryIndex values.
    static MCCategoryResult Move(const std::vector<MCCategoryRecord>& ordered, int position,
                                 bool up);

    IShelfSync& Sync() { return sync_; }

private:
    IShelfSync& sync_;
};

// The text of a refusal, empty for the others.
std::wstring CategoryResultMessage(MCCategoryResult result);

}  // namespace Korvane
