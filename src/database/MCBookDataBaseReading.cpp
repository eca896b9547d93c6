// The reader's settings with their defaults, and the reading position.
#include <cwchar>

#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "database/MCBookDataBase.h"
#include "database/RowReading.h"
#include "database/StatementHelpers.h"

namespace Korvane {

using dbstmt::Select;
using dbstmt::SelectFirst;

namespace {

const wchar_t* const kSelectBook = L"select * from Book where SiteID=:SiteID and StoryID=:StoryID;";

std::wstring OrDefault(std::wstring value, const wchar_t* fallback) {
    return value.empty() ? std::wstring(fallback) : value;
}

}  // namespace

std::wstring MCBookDataBase::GetSpeed() {
    return OrDefault(GetHTMLParam(L"Speed"), L"30");
}
std::wstring MCBookDataBase::GetScrollPageWaitTime() {
    return OrDefault(GetHTMLParam(L"ScrollPageWaitTime"), L"5");
}
std::wstring MCBookDataBase::GetFontName() {
    return OrDefault(GetHTMLParam(L"FontName"), L"微软雅黑");
}
std::wstring MCBookDataBase::GetFontSize() {
    return OrDefault(GetHTMLParam(L"FontSize"), L"16");
}
std::wstring MCBookDataBase::GetColorType() {
    return OrDefault(GetHTMLParam(L"ColorType"), L"灰白");
}
std::wstring MCBookDataBase::GetRowSpace() {
    return OrDefault(GetHTMLParam(L"RowSpace"), L"180");
}
std::wstring MCBookDataBase::GetContentWidth() {
    return OrDefault(GetHTMLParam(L"ContentWidth"), L"70");
}
std::wstring MCBookDataBase::GetMuluShow() {
    return OrDefault(GetHTMLParam(L"MuluShow"), L"0");
}
std::wstring MCBookDataBase::GetBkColor() {
    return GetHTMLParam(L"BkColor");
}
std::wstring MCBookDataBase::GetBkImage() {
    return GetHTMLParam(L"BkImage");
}
std::wstring MCBookDataBase::GetFontColor() {
    return GetHTMLParam(L"FontColor");
}
int MCBookDataBase::GetContentPageZoom() {
    return dbrow::ParseInt32(GetHTMLParam(L"ContentPageZoom"));
}

void MCBookDataBase::SetBkColor(const std::wstring& value) {
    SetHTMLParam(L"BkColor", value);
}
void MCBookDataBase::SetBkImage(const std::wstring& value) {
    SetHTMLParam(L"BkImage", value);
}
void MCBookDataBase::SetFontColor(const std::wstring& value) {
    SetHTMLParam(L"FontColor", value);
}
void MCBookDataBase::SetRowSpace(const std::wstring& value) {
    SetHTMLParam(L"RowSpace", value);
}
void MCBookDataBase::SetContentWidth(const std::wstring& value) {
    SetHTMLParam(L"ContentWidth", value);
}
void MCBookDataBase::SetMuluShow(const std::wstring& value) {
    SetHTMLParam(L"MuluShow", value);
}
void MCBookDataBase::SetContentPageZoom(int zoom) {
    SetHTMLParam(L"ContentPageZoom", std::to_wstring(zoom));
}

bool MCBookDataBase::SaveReadPosition(const std::wstring& siteName, const std::wstring& storyId,
                                      const std::wstring& bookKey, const std::wstring& siteId,
                                      int readTime, const std::wstring& readChapterId,
                                      const std::wstring& readChapterName, int vScrollPos) {
    MCSemaphoreHold hold(&semaphore_);
    bool exists = false;
    {
        MCSqlite3Query query;
        if (!Select(db_, kSelectBook, {{L":SiteID", siteId}, {L":StoryID", storyId}}, query)) {
            return false;
        }
        exists = !query.Empty();
    }
    MCSqliteStmt stmt;
    if (!exists) {
        std::wstring name = siteName.empty() ? GetSiteName(siteId) : siteName;
        if (name.empty()) return false;
        if (!stmt.prepare(
                db_.DataBase(),
                L"INSERT INTO Book(ID,SiteID,SiteName,StoryID,ReadTime,ReadChapterID,"
                L"ReadChapterName,InHistory,VScrollBarPos) VALUES(:ID,:SiteID,:SiteName,"
                L":StoryID,:ReadTime,:ReadChapterID,:ReadChapterName,1,:VScrollBarPos);") ||
            !stmt.bind_text(L":SiteName", name)) {
            return false;
        }
    } else if (!stmt.prepare(
                   db_.DataBase(),
                   L"UPDATE Book SET ID=:ID,ReadTime=:ReadTime,ReadChapterID=:ReadChapterID,"
                   L"ReadChapterName=:ReadChapterName,VScrollBarPos=:VScrollBarPos,"
                   L"InHistory=1 where SiteID=:SiteID and StoryID=:StoryID;")) {
        return false;
    }
    if (!stmt.bind_text(L":ID", bookKey) || !stmt.bind_int(L":ReadTime", readTime) ||
        !stmt.bind_text(L":ReadChapterID", readChapterId) ||
        !stmt.bind_text(L":ReadChapterName", readChapterName) ||
        !stmt.bind_int(L":VScrollBarPos", vScrollPos) || !stmt.bind_text(L":SiteID", siteId) ||
        !stmt.bind_text(L":StoryID", storyId)) {
        return false;
    }
    return stmt.step();
}

bool MCBookDataBase::AddToShelf(const std::wstring& bookKey, const std::wstring& siteId,
                                const std::wstring& storyId) {
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    if (!stmt.prepare(db_.DataBase(),
                      L"update Book set InShelf=1, AddShelfTime=:AddShelfTime,ID=:ID where "
                      L"SiteID=:SiteID and StoryID=:StoryID;")) {
        return false;
    }
    return stmt.bind_text(L":ID", bookKey) && stmt.bind_text(L":AddShelfTime", GetUnixTimeText()) &&
           stmt.bind_text(L":SiteID", siteId) && stmt.bind_text(L":StoryID", storyId) &&
           stmt.step();
}

void MCBookDataBase::MarkChapterRead(const std::wstring& siteId, const std::wstring& storyId,
                                     const std::wstring& chapterId) {
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    if (!stmt.prepare(db_.DataBase(),
                      L"UPDATE Chapter SET HaveRead=:HaveRead WHERE SiteID=:SiteID AND "
                      L"ArticleID=:ArticleID AND ChapterID=:ChapterID;")) {
        return;
    }
    if (stmt.bind_int(L":HaveRead", 1) && stmt.bind_text(L":SiteID", siteId) &&
        stmt.bind_text(L":ArticleID", storyId) && stmt.bind_text(L":ChapterID", chapterId)) {
        stmt.step();
    }
}

void MCBookDataBase::GetShelfBook(const std::wstring& siteId, const std::wstring& storyId,
                                  MCShelfBookRecord& book) {
    MCSemaphoreHold hold(&semaphore_);
    SelectFirst(db_, kSelectBook, {{L":SiteID", siteId}, {L":StoryID", storyId}},
                [&](const MCSqlite3Query& query) {
                    book.SiteID = siteId;
                    book.StoryID = storyId;
                    dbrow::Text(query, 0, L"ID", book.ID);
                    dbrow::Text(query, 0, L"SiteName", book.SiteName);
                    dbrow::Text(query, 0, L"StoryName", book.StoryName);
                    dbrow::Text(query, 0, L"StoryAuthor", book.StoryAuthor);
                    dbrow::Text(query, 0, L"StoryLastInfo", book.StoryLastInfo);
                    book.StateText = dbrow::StateText(query, 0);
                    dbrow::Text(query, 0, L"UpdateTime", book.UpdateTime);
                    dbrow::Text(query, 0, L"AddShelfTime", book.AddShelfTime);
                    dbrow::Text(query, 0, L"ReadTime", book.ReadTime);
                    dbrow::Flag(query, 0, L"HaveUpdate", book.HaveUpdate);
                    dbrow::Text(query, 0, L"StoryCategory", book.StoryCategory);
                });
}

}  // namespace Korvane
