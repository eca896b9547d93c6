// A data folder and runtime folder of the test's own with the book database
// opened in it, and helpers that put books and categories into it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shelf/IShelfSync.h"
#include "database/MCBookDataBase.h"
#include "platform/core/TestTempDir.h"
#include "support/TestPaths.h"

namespace Korvane::shelftest {

class ShelfWorld {
public:
    ShelfWorld() {
        std::filesystem::create_directories(dir_.Path() / "data");
        MCBookDataBase::Instance().Open(tomel_test::WidePath(dir_.Path() / "data" / "idata.dll"));
        MCBookDataBase::Instance().EnsureTables();
    }
    ~ShelfWorld() { MCBookDataBase::Instance().Connection().Close(); }

    std::filesystem::path Root() const { return dir_.Path(); }

    // A shelf book; `history` also puts it into the reading history.
    static MCBookRecord Book(const std::wstring& storyId, const std::wstring& name,
                             const std::wstring& author, const std::wstring& category,
                             std::int64_t readTime = 0, std::int64_t added = 0,
                             bool history = false) {
        MCBookRecord book;
        book.ID = L"id-" + storyId;
        book.SiteID = L"site";
        book.SiteName = L"测试站";
        book.StoryID = storyId;
        book.StoryName = name;
        book.StoryAuthor = author;
        book.StoryCategory = category;
        book.InShelf = true;
        book.InHistory = history;
        book.ReadTime = readTime;
        book.AddShelfTime = added;
        return book;
    }
    static void Save(const MCBookRecord& book) {
        ASSERT_TRUE(MCBookDataBase::Instance().SaveBook(book));
    }
    static void AddCategory(const std::wstring& name, int index) {
        MCCategoryRecord category;
        category.ID = L"cat-" + name;
        category.CategoryName = name;
        category.CategoryIndex = index;
        ASSERT_TRUE(MCBookDataBase::Instance().SaveCategory(category));
    }
    static MCBookRecord Row(const std::wstring& storyId) {
        MCBookRecord row;
        MCBookDataBase::Instance().GetBook(L"site", storyId, row);
        return row;
    }

private:
    testing::TestTempDir dir_;
};

// A sync that records what it is asked and answers `sent`.
class RecordingSync : public IShelfSync {
public:
    struct BookCall {
        std::wstring previousId;
        int op;
        MCBookRecord book;
    };
    struct CategoryCall {
        int op;
        MCCategoryRecord category;
    };
    bool SyncBook(const std::wstring& previousId, int op, const MCBookRecord& book) override {
        books.push_back({previousId, op, book});
        return sent;
    }
    void SyncCategory(int op, const MCCategoryRecord& category) override {
        categories.push_back({op, category});
    }

    bool sent = true;
    std::vector<BookCall> books;
    std::vector<CategoryCall> categories;
};

}  // namespace Korvane::shelftest
