// The one object through which both programs read and write the book
// database. Every operation that touches the database on its own holds the
// database semaphore "qelvo@TomelSemaphore" while it runs, so the main program
// and the reader never use the database at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "database/MCDataBaseSemaphore.h"
#include "database/MCSqlite.h"
#include "database/MCSyncSender.h"

namespace Korvane {

// Makes the user's database file private to the user and writable by its
// owner (mode 0600).
bool MakeDatabasePrivate(const std::wstring& path);

class MCBookTransaction;

class MCBookDataBase {
public:
    MCBookDataBase();
    ~MCBookDataBase();
    MCBookDataBase(const MCBookDataBase&) = delete;
    MCBookDataBase& operator=(const MCBookDataBase&) = delete;

    // The process-wide object; built on first use with an unopened connection.
    static MCBookDataBase& Instance();

    // Opens the user's database file, makes it writable and private to the
    // user, and ties the semaphore to a lock file beside it. No lock.
    void Open(const std::wstring& path);
    // Opens a database for reading only (the template database).
    bool OpenReadOnly(const std::wstring& path);
    MCSqlite& Connection() { return db_; }
    MCDataBaseSemaphore& Semaphore() { return semaphore_; }

    // Runs statements under the semaphore; the result is dropped.
    void ExecSQL(const std::wstring& sql);

    // Creates the tables that are missing (and Chapter.HaveRead).
    void EnsureTables();

    // ---- Book writers: true when the statement ran.
    bool SetStoryPic(const std::wstring& siteId, const std::wstring& storyId,
                     const std::wstring& pic);
    bool SetStoryState(const std::wstring& siteId, const std::wstring& storyId,
                       const std::wstring& stateText);
    bool SetStoryVolumnURLFromHome(const std::wstring& siteId, const std::wstring& storyId,
                                   const std::wstring& url);
    bool SetDownState(const std::wstring& siteId, const std::wstring& storyId, int state);
    bool TouchUpdateTime(const std::wstring& siteId, const std::wstring& storyId);
    bool SetStoryLastInfo(const std::wstring& siteId, const std::wstring& storyId,
                          const std::wstring& lastInfo);
    bool SetStoryCategory(const std::wstring& siteId, const std::wstring& storyId,
                          const std::wstring& category);
    bool TouchReadTime(const std::wstring& siteId, const std::wstring& storyId);
    bool SetHaveUpdate(const std::wstring& siteId, const std::wstring& storyId, bool haveUpdate);
    bool SetBookID(const std::wstring& siteId, const std::wstring& storyId, const std::wstring& id);
    // Takes the book off the shelf and deletes its chapter rows, in one
    // transaction.
    bool RemoveFromShelf(const std::wstring& siteId, const std::wstring& storyId);
    // Takes the book out of the history and, when it is not on the shelf,
    // deletes its chapter rows, in one transaction. Two empty ids clear the
    // whole history.
    bool RemoveFromHistory(const std::wstring& siteId, const std::wstring& storyId);
    // Stores what a book's page tells; a new book needs a site name, given or
    // found in table Site. False, with nothing written, when a value does not
    // bind or the statement fails.
    bool SaveBookInfo(const std::wstring& siteId, const std::wstring& storyId,
                      const std::wstring& id, const std::wstring& siteName,
                      const std::wstring& storyName, const std::wstring& storyAuthor,
                      const std::wstring& storyIntro, const std::wstring& storyLastInfo,
                      const std::wstring& storyClass);
    bool SaveBook(const MCBookRecord& book);
    // Saves every book in one transaction; false when one could not be
    // saved (the others are) or the commit failed (none is).
    bool SaveBooks(const std::vector<MCBookRecord>& books);

    // ---- Book readers
    std::wstring GetStoryPic(const std::wstring& siteId, const std::wstring& storyId);
    std::wstring GetStoryVolumnURLFromHome(const std::wstring& siteId, const std::wstring& storyId);
    std::wstring GetStoryAuthor(const std::wstring& siteId, const std::wstring& storyId);
    std::wstring GetStoryName(const std::wstring& siteId, const std::wstring& storyId);
    std::wstring GetReadTime(const std::wstring& siteId, const std::wstring& storyId);
    void GetBookSummary(const std::wstring& siteId, const std::wstring& storyId,
                        std::wstring& storyName, std::wstring& storyAuthor,
                        std::wstring& storyLastInfo);
    void GetBookNameAuthorIntro(const std::wstring& siteId, const std::wstring& storyId,
                                std::wstring& storyName, std::wstring& storyAuthor,
                                std::wstring& storyIntro);
    int GetDownState(const std::wstring& siteId, const std::wstring& storyId);
    bool GetHaveUpdate(const std::wstring& siteId, const std::wstring& storyId);
    bool IsInShelf(const std::wstring& siteId, const std::wstring& storyId);
    bool GetBook(const std::wstring& siteId, const std::wstring& storyId, MCBookRecord& book);
    void GetHistoryBook(const std::wstring& siteId, const std::wstring& storyId,
                        MCReadRecord& record);

    // ---- Book lists
    // False, with the list empty, when the database cannot be read.
    bool GetShelfBooks(std::vector<MCShelfBookRecord>& books);
    void GetShelfUpdateEntries(std::vector<MCBookUpdateEntry>& entries);  // appends
    void GetHistoryBooks(std::vector<MCHistoryBookRecord>& books);
    void GetHistoryBookRecords(std::vector<MCBookRecord>& books);
    bool GetBooksInCategory(const std::wstring& category,
                            std::vector<MCBookRecord>& books);  // appends

    // ---- Without the semaphore. All but IsInShelfUnlocked run only while a
    // locked operation (or the chapter transaction) holds it.
    bool BookExists(const std::wstring& siteId, const std::wstring& storyId);
    bool IsInShelfFlag(const std::wstring& siteId, const std::wstring& storyId);
    bool IsInShelfUnlocked(std::wstring siteId, std::wstring storyId);
    void DeleteBookChapters(const std::wstring& siteId, const std::wstring& storyId);

    // ---- Chapters. A chapter list is saved between BeginAddChapter and
    // EndAddChapter, which hold the semaphore from one to the other; the
    // caller runs EndAddChapter exactly once after BeginAddChapter, whatever
    // it returned (MCAddChapterTransaction does so).
    bool BeginAddChapter();
    bool EndAddChapter();
    void SaveChapter(const std::wstring& siteId, const std::wstring& storyId,
                     const std::wstring& chapterId, const std::wstring& subVolumnsName,
                     const std::wstring& chapterName, const std::wstring& chapterContent,
                     int position, bool* haveRead = nullptr);
    bool ChapterExists(const std::wstring& siteId, const std::wstring& storyId,
                       const std::wstring& chapterId, bool* haveRead = nullptr);
    void GetChapters(const std::wstring& siteId, const std::wstring& storyId,
                     std::vector<MCChapterRecord>& chapters);
    // How many chapters of the book are stored. Holds the semaphore.
    std::size_t CountChapters(const std::wstring& siteId, const std::wstring& storyId);
    std::wstring GetChapterName(const std::wstring& siteId, const std::wstring& storyId,
                                const std::wstring& chapterId);
    // What a chapter download reads (the book's folder and author, the
    // chapter's name) in one statement under one hold of the semaphore;
    // each is what its own getter returns.
    struct ChapterLookup {
        std::wstring folder;
        std::wstring author;
        std::wstring chapterName;
    };
    ChapterLookup LookUpChapter(const std::wstring& siteId, const std::wstring& storyId,
                                const std::wstring& chapterId);

    // ---- Categories
    bool SaveCategoryName(const std::wstring& id, const std::wstring& categoryName);
    // A new category of that name, with a new ID and index 0, unless one of
    // that name exists: that one is kept as it is. `category` receives the
    // stored row either way (untouched on kFailed).
    enum class NewCategory { kAdded, kExists, kFailed };
    NewCategory AddCategory(const std::wstring& categoryName, MCCategoryRecord& category);
    bool SaveCategory(const MCCategoryRecord& category);
    bool GetCategory(const std::wstring& categoryName, MCCategoryRecord& category);
    bool DeleteCategory(const std::wstring& categoryName);
    bool GetCategories(std::vector<MCCategoryRecord>& categories);

    // ---- Settings in table HTMLParam. The getters take no lock.
    std::wstring GetHTMLParam(const std::wstring& key);
    void SetHTMLParam(const std::wstring& key, const std::wstring& value);
    std::wstring GetDataBaseVersion();
    void SetDataBaseVersion(const std::wstring& value);
    void SetSpeed(const std::wstring& value);
    void SetScrollPageWaitTime(const std::wstring& value);
    std::wstring GetExportFolder();
    void SetExportFolder(const std::wstring& value);
    void SetFontName(const std::wstring& value);
    void SetFontSize(const std::wstring& value);
    void SetColorType(const std::wstring& value);

    // ---- Reading settings. A missing or empty value reads as its default;
    // the default is never written back. No lock for the getters.
    std::wstring GetSpeed();
    std::wstring GetScrollPageWaitTime();
    std::wstring GetFontName();
    std::wstring GetFontSize();
    std::wstring GetColorType();
    std::wstring GetRowSpace();
    std::wstring GetContentWidth();
    std::wstring GetMuluShow();
    std::wstring GetBkColor();
    std::wstring GetBkImage();
    std::wstring GetFontColor();
    int GetContentPageZoom();
    void SetBkColor(const std::wstring& value);
    void SetBkImage(const std::wstring& value);
    void SetFontColor(const std::wstring& value);
    void SetRowSpace(const std::wstring& value);
    void SetContentWidth(const std::wstring& value);
    void SetMuluShow(const std::wstring& value);
    void SetContentPageZoom(int zoom);

    // ---- Reading position. Each holds the semaphore for its whole run.
    // Stores where the user is in a book and puts it into the history; a
    // book without a row gets one (false when no site name is known).
    bool SaveReadPosition(const std::wstring& siteName, const std::wstring& storyId,
                          const std::wstring& bookKey, const std::wstring& siteId, int readTime,
                          const std::wstring& readChapterId, const std::wstring& readChapterName,
                          int vScrollPos);
    // Marks a book that has a row as on the shelf (a missing row stays missing).
    bool AddToShelf(const std::wstring& bookKey, const std::wstring& siteId,
                    const std::wstring& storyId);
    void MarkChapterRead(const std::wstring& siteId, const std::wstring& storyId,
                         const std::wstring& chapterId);
    // Fills the record from the book's row, on the shelf or not; without a
    // row the record stays as it was.
    void GetShelfBook(const std::wstring& siteId, const std::wstring& storyId,
                      MCShelfBookRecord& book);

    // ---- User and sync queue
    // Stores the signed-in user in place of any other (one stored user at a
    // time); the same user's row is updated.
    bool SaveUser(const std::wstring& userName, const std::wstring& loginKey,
                  const std::wstring& userId, int registeredTime, int onlineTime, int userType);
    bool LoadUser(MCUserRecord& user);
    // Empties one of the program's own tables; any other name is refused.
    bool ClearTable(const std::wstring& table);
    // recordId: the book's previous record identifier, the category's own.
    // A row with a sender is on its way (see SyncSender); *rowId, when
    // given, receives the new row's ID (0 when it was not stored).
    bool AddSyncBook(const std::wstring& userId, const std::wstring& recordId,
                     const std::wstring& syncType, const MCBookRecord& book,
                     const std::wstring& sender = {}, int* rowId = nullptr);
    bool AddSyncCategory(const std::wstring& userId, const std::wstring& recordId,
                         const std::wstring& syncType, const std::wstring& categoryName,
                         int categoryIndex, const std::wstring& sender = {}, int* rowId = nullptr);
    bool DeleteSyncBook(int id);
    bool DeleteSyncCategory(int id);
    bool GetSyncBooks(std::vector<MCSyncBookRecord>& records);
    bool GetSyncCategories(std::vector<MCSyncCategoryRecord>& records);

    // ---- Queue rows on their way to the service. A change leaves the
    // queue tables only when the service has acknowledged it: its row is
    // written first and marked with the sender that carries it, and only the
    // acknowledgement deletes it. A row whose sender died (a killed program)
    // is queued again and goes out with the next merge; the service takes a
    // change it already holds as the same state.
    //
    // This object's sender name, taken on first use (empty when no lock file
    // beside the database is free). Taking it requeues the rows an earlier
    // holder of the name left behind.
    std::wstring SyncSender();
    // Rows marked `sender` are on their way in a live program (this one
    // included); false for an empty name.
    bool IsSyncSenderLive(const std::wstring& sender);
    // The rows of senders that are gone become plain queued rows.
    void RequeueRowsOfGoneSenders();
    // Marks one row as on its way with `sender`, or as queued with an empty
    // one; a non-empty userId also gives the row to that user.
    bool MarkSyncBook(int id, const std::wstring& sender, const std::wstring& userId = {});
    bool MarkSyncCategory(int id, const std::wstring& sender, const std::wstring& userId = {});

    // ---- Site rules. GetSiteRule and GetSiteName take no lock.
    void LoadSiteRules(std::vector<MCSiteRule>& rules);
    MCSiteRule GetSiteRule(const std::wstring& siteId);
    std::wstring GetSiteName(const std::wstring& siteId);

private:
    friend class MCBookTransaction;

    bool RunBookUpdate(const wchar_t* sql, const std::wstring& siteId, const std::wstring& storyId,
                       const std::wstring& valueName, const std::wstring* text, const int* intValue,
                       const std::int64_t* int64Value);
    bool SaveBookUnlocked(const MCBookRecord& book);
    std::wstring ReadBookColumn(const wchar_t* sql, const std::wstring& column,
                                const std::wstring& siteId, const std::wstring& storyId);

    // Under the semaphore.
    bool IsSenderLiveUnlocked(const std::wstring& sender);
    bool RequeueSenderUnlocked(const std::wstring& sender);

    MCSqlite db_;
    MCDataBaseSemaphore semaphore_;
    std::wstring path_;                             // the file Open opened
    MCSyncSender sender_;                           // taken under the semaphore
    std::unique_ptr<MCSemaphoreHold> chapterHold_;  // held from BeginAddChapter to EndAddChapter
    // The innermost transaction of the thread that keeps the semaphore.
    MCBookTransaction* transaction_ = nullptr;
};

// Creates the program's own tables that are missing (and Chapter.HaveRead)
// on a connection, without the semaphore.
void EnsureOwnTables(MCSqlite& db);

// Saves one chapter list: begins the chapter transaction on construction and
// ends it exactly once, by End() or on destruction.
class MCAddChapterTransaction {
public:
    explicit MCAddChapterTransaction(MCBookDataBase& db);
    ~MCAddChapterTransaction();
    MCAddChapterTransaction(const MCAddChapterTransaction&) = delete;
    MCAddChapterTransaction& operator=(const MCAddChapterTransaction&) = delete;

    bool Begun() const { return begun_; }
    bool End();

private:
    MCBookDataBase& db_;
    bool begun_ = false;
    bool ended_ = false;
};

}  // namespace Korvane
