#include "app/shelf/MCCategoryStore.h"

#include "app/shelf/IShelfSync.h"
#include "app/shelf/MCShelfOrder.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "database/StatementHelpers.h"

namespace Korvane {

namespace {

bool Run(MCSqlite& db, const wchar_t* sql, dbstmt::Params params) {
    MCSqliteStmt stmt;
    if (!stmt.prepare(db.DataBase(), sql)) return false;
    for (const dbstmt::Param& param : params) {
        if (!param.BindTo(stmt)) return false;
    }
    return stmt.step();
}

bool CategoryExists(const std::wstring& name) {
    MCCategoryRecord found;
    return MCBookDataBase::Instance().GetCategory(name, found);
}

}  // namespace

std::wstring CategoryResultMessage(MCCategoryResult result) {
    switch (result) {
        case MCCategoryResult::kTooMany:
            return L"最多只能建16个书架分类";
        case MCCategoryResult::kExists:
            return L"已经有这个名称的分类了，请换一个名称";
        case MCCategoryResult::kHoldsBooks:
            return L"此分类有书籍，不能删除!";
        case MCCategoryResult::kFailed:
            return L"分类没有保存成功，请稍后再试";
        default:
            return {};
    }
}

std::vector<MCCategoryRecord> MCCategoryStore::Load() {
    std::vector<MCCategoryRecord> categories;
    MCBookDataBase::Instance().GetCategories(categories);
    return categories;
}

int MCCategoryStore::CountShelfBooks(const std::wstring& name) {
    std::vector<MCShelfBookRecord> books;
    MCBookDataBase::Instance().GetShelfBooks(books);
    int count = 0;
    for (const MCShelfBookRecord& book : books) count += book.StoryCategory == name ? 1 : 0;
    return count;
}

MCCategoryResult MCCategoryStore::Add(const std::wstring& typed) {
    const std::wstring name = TrimShelfText(typed);
    if (name.empty()) return MCCategoryResult::kNothing;
    if (Load().size() >= kMaxCategories) return MCCategoryResult::kTooMany;
    // A second category of the same name would replace the first here and
    // stand beside it on the service: the one there is kept.
    MCCategoryRecord added;
    switch (MCBookDataBase::Instance().AddCategory(name, added)) {
        case MCBookDataBase::NewCategory::kExists:
            return MCCategoryResult::kExists;
        case MCBookDataBase::NewCategory::kFailed:
            return MCCategoryResult::kFailed;
        case MCBookDataBase::NewCategory::kAdded:
            break;
    }
    sync_.SyncCategory(kSyncAddCategory, added);
    return MCCategoryResult::kDone;
}

MCCategoryResult MCCategoryStore::Rename(const std::wstring& oldName, const std::wstring& typed,
                                         std::vector<MCMovedBook>* moved) {
    const std::wstring newName = TrimShelfText(typed);
    if (newName.empty() || newName == oldName) return MCCategoryResult::kNothing;
    if (CategoryExists(newName)) return MCCategoryResult::kExists;

    MCBookDataBase& db = MCBookDataBase::Instance();
    MCCategoryRecord old;
    const bool hadOld = db.GetCategory(oldName, old);
    MCCategoryRecord renamed = old;
    renamed.CategoryName = newName;
    renamed.ID = NewGuidString();

    std::vector<MCBookRecord> books;
    std::vector<std::wstring> previous;
    {
        MCSemaphoreHold hold(&db.Semaphore());
        MCSqlite& sql = db.Connection();
        if (!sql.BeginTransAction()) return MCCategoryResult::kFailed;
        bool ok = dbstmt::SelectRows(sql, L"Select * From Book where StoryCategory=:StoryCategory;",
                                     {{L":StoryCategory", oldName}}, books, dbrow::BookRecord);
        ok = ok && Run(sql, L"DELETE FROM Category WHERE CategoryName=:CategoryName;",
                       {{L":CategoryName", oldName}});
        ok = ok && Run(sql,
                       L"REPLACE INTO Category(ID,CategoryName,CategoryIndex)VALUES(:ID,"
                       L":CategoryName,:CategoryIndex);",
                       {{L":ID", renamed.ID},
                        {L":CategoryName", renamed.CategoryName},
                        {L":CategoryIndex", static_cast<int>(renamed.CategoryIndex)}});
        for (MCBookRecord& book : books) {
            if (!ok) break;
            previous.push_back(book.ID);
            book.ID = NewGuidString();
            book.StoryCategory = newName;
            ok = Run(sql,
                     L"update Book set StoryCategory=:StoryCategory,ID=:ID where SiteID=:SiteID "
                     L"and StoryID=:StoryID;",
                     {{L":StoryCategory", newName},
                      {L":ID", book.ID},
                      {L":SiteID", book.SiteID},
                      {L":StoryID", book.StoryID}});
        }
        if (!ok) {
            sql.RollbackTransaction();
            return MCCategoryResult::kFailed;
        }
        if (!sql.EndTransaction()) return MCCategoryResult::kFailed;
    }

    if (hadOld) sync_.SyncCategory(kSyncDelCategory, old);
    sync_.SyncCategory(kSyncAddCategory, renamed);
    for (std::size_t i = 0; i < books.size(); ++i) {
        if (!books[i].InShelf) continue;
        const bool sent = sync_.SyncBook(previous[i], kSyncModifyHistory, books[i]);
        if (moved) moved->push_back({books[i], previous[i], sent});
    }
    return MCCategoryResult::kDone;
}

MCCategoryResult MCCategoryStore::Remove(const std::wstring& name) {
    if (CountShelfBooks(name) > 0) return MCCategoryResult::kHoldsBooks;
    MCBookDataBase& db = MCBookDataBase::Instance();
    MCCategoryRecord found;
    if (db.GetCategory(name, found)) sync_.SyncCategory(kSyncDelCategory, found);
    if (!db.DeleteCategory(name)) return MCCategoryResult::kFailed;
    return MCCategoryResult::kDone;
}

MCCategoryResult MCCategoryStore::Move(const std::vector<MCCategoryRecord>& ordered, int position,
                                       bool up) {
    const int count = static_cast<int>(ordered.size());
    if (position < 0 || position >= count) return MCCategoryResult::kNothing;
    if (up ? position == 0 : position == count - 1) return MCCategoryResult::kNothing;
    MCBookDataBase& db = MCBookDataBase::Instance();
    // `upper` ends above `lower`.
    const int upperAt = up ? position : position + 1;
    const int lowerAt = upperAt - 1;
    // With different indexes the two swap them. With equal ones the upper
    // and every category above the pair go up by one; the lower stays.
    std::vector<MCCategoryRecord> changed;
    if (ordered[upperAt].CategoryIndex < ordered[lowerAt].CategoryIndex) {
        MCCategoryRecord a = ordered[upperAt], b = ordered[lowerAt];
        std::swap(a.CategoryIndex, b.CategoryIndex);
        changed = {a, b};
    } else {
        for (int i = 0; i < count; ++i) {
            if (i == lowerAt || (i != upperAt && i > lowerAt)) continue;
            MCCategoryRecord raised = ordered[i];
            ++raised.CategoryIndex;
            changed.push_back(raised);
        }
    }
    bool ok = true;
    for (const MCCategoryRecord& category : changed) {
        // The stored ID: moves keep each category's identity.
        MCCategoryRecord stored;
        MCCategoryRecord write = category;
        if (db.GetCategory(category.CategoryName, stored)) write.ID = stored.ID;
        ok = db.SaveCategory(write) && ok;
    }
    return ok ? MCCategoryResult::kDone : MCCategoryResult::kFailed;
}

}  // namespace Korvane
