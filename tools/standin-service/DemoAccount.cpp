#include "DemoAccount.h"

#include <string>
#include <utility>

#include "FixtureSites.h"

namespace Korvane::standin {
namespace {

using fixtures::FixtureBook;
using fixtures::FixtureSites;

// A book of the account; its title, author, class, state and chapters are
// the fixture site's, so the shelf names the chapter the site is at.
struct DemoBook {
    const char* site;
    const char* siteName;
    const char* id;
    std::size_t readChapter;  // index of the chapter read last
    const char* category;     // the shelf's category; empty: none
    const char* readTime;
    bool inShelf;
};

const DemoBook kBooks[] = {
    {"fxgbk", "书海阁", "1001", 1, "武侠", "1765500000", true},
    {"fxutf", "阅文小站", "2001", 0, "科幻", "1765400000", true},
    {"fxgbk", "书海阁", "1003", 1, "", "1765300000", false},
};

// The fixture site's book of a row; false when the sites have no such book.
bool SiteBook(const DemoBook& row, FixtureBook& book) {
    for (FixtureBook& b : FixtureSites::Catalogue()) {
        if (b.siteId == row.site && b.bookId == row.id && row.readChapter < b.chapters.size()) {
            book = std::move(b);
            return true;
        }
    }
    return false;
}

Json::Value Category(const char* guid, const char* name, int index) {
    Json::Value data;
    data["Guid"] = guid;
    data["Name"] = name;
    data["Index"] = index;
    Json::Value entry;
    entry["name"] = name;
    entry["data"] = data;
    return entry;
}

}  // namespace

StandinUser DemoUser() {
    StandinUser user;
    user.id = "20130405";
    user.loginKey = "demo-login-key-7f3a";
    user.name = "demo";
    user.password = "tomel2013";
    user.regDay = 128;
    user.onlineDay = 42;
    user.loginType = 1;
    return user;
}

void AddDemoAccount(StandinService& service) {
    const StandinUser user = DemoUser();
    service.AddUser(user);
    service.PutCategory(user.id, Category("7c1e0a52-demo-wuxia", "武侠", 0));
    service.PutCategory(user.id, Category("7c1e0a52-demo-kehuan", "科幻", 1));
    for (const DemoBook& row : kBooks) {
        FixtureBook b;
        if (!SiteBook(row, b)) continue;
        Json::Value r;
        r["siteid"] = row.site;
        r["from_site"] = row.siteName;
        r["bookid"] = row.id;
        r["book_name"] = b.title;
        r["author"] = b.author;
        r["lastchapterid"] = b.chapters[row.readChapter].id;
        r["lastchaptertitle"] = b.chapters[row.readChapter].name;
        r["last_chapter_title"] = b.chapters.back().name;
        r["readtime"] = row.readTime;
        r["StoryState"] = b.state;
        r["guid"] = std::string("demo-") + row.site + "-" + row.id;
        r["InShelf"] = row.inShelf;
        r["InHistory"] = true;
        r["UpdateTime"] = row.readTime;
        r["AddShelfTime"] = row.inShelf ? row.readTime : "0";
        r["StoryClass"] = b.category;
        r["HaveUpdate"] = false;
        r["CategoryName"] = row.category;
        r["VScrollBarPos"] = "0";
        r["StoryVolumnURLFromHome"] = "";
        service.PutHistoryRecord(user.id, r);
    }
}

void AddDemoBooks(StandinService& service) {
    for (const DemoBook& row : kBooks) {
        FixtureBook b;
        if (!SiteBook(row, b)) continue;
        Json::Value r;
        r["sitename"] = row.siteName;
        r["top_domain"] = row.site;
        r["story_id"] = row.id;
        r["book_name"] = b.title;
        r["author"] = b.author;
        r["last_chapter_title"] = b.chapters.back().name;
        r["category_name"] = b.category;
        service.PutUploadedBook(r);
    }
}

}  // namespace Korvane::standin
