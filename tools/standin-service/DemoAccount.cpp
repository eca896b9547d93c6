#include "DemoAccount.h"

#include <string>

namespace Korvane::standin {
namespace {

struct DemoBook {
    const char* site;
    const char* siteName;
    const char* id;
    const char* title;
    const char* author;
    const char* category;
    const char* chapterId;
    const char* chapter;
    const char* readTime;
    bool inShelf;
};

const DemoBook kBooks[] = {
    {"fxgbk", "书海阁", "1001", "天涯明月", "古风", "武侠", "100002", "第二章", "1765500000", true},
    {"fxutf", "阅文小站", "2001", "星河彼岸", "林深", "科幻", "1", "第一章 启航", "1765400000",
     true},
    {"fxgbk", "书海阁", "1003", "雪中行", "古风", "", "300002", "第二章 雪落", "1765300000", false},
};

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
    for (const DemoBook& b : kBooks) {
        Json::Value r;
        r["siteid"] = b.site;
        r["from_site"] = b.siteName;
        r["bookid"] = b.id;
        r["book_name"] = b.title;
        r["author"] = b.author;
        r["lastchapterid"] = b.chapterId;
        r["lastchaptertitle"] = b.chapter;
        r["last_chapter_title"] = b.chapter;
        r["readtime"] = b.readTime;
        r["StoryState"] = "连载中";
        r["guid"] = std::string("demo-") + b.site + "-" + b.id;
        r["InShelf"] = b.inShelf;
        r["InHistory"] = true;
        r["UpdateTime"] = b.readTime;
        r["AddShelfTime"] = b.inShelf ? b.readTime : "0";
        r["StoryClass"] = b.category;
        r["HaveUpdate"] = false;
        r["CategoryName"] = b.category;
        r["VScrollBarPos"] = "0";
        r["StoryVolumnURLFromHome"] = "";
        service.PutHistoryRecord(user.id, r);
    }
}

void AddDemoBooks(StandinService& service) {
    for (const DemoBook& b : kBooks) {
        Json::Value r;
        r["sitename"] = b.siteName;
        r["top_domain"] = b.site;
        r["story_id"] = b.id;
        r["book_name"] = b.title;
        r["author"] = b.author;
        r["last_chapter_title"] = b.chapter;
        r["category_name"] = b.category;
        service.PutUploadedBook(r);
    }
}

}  // namespace Korvane::standin
