#include "app/sync/MCAccountSync.h"

#include <algorithm>
#include <utility>

#include "app/MCMessages.h"
#include "app/sync/LeftHistorySync.h"
#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "database/MCBookTransaction.h"
#include "service/MCServiceReply.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"
#include "service/SyncOperations.h"
#include "sites/PendingRequest.h"

namespace Korvane {
namespace {

bool SameBook(const MCBookRecord& a, const std::wstring& siteId, const std::wstring& storyId) {
    return a.SiteID == siteId && a.StoryID == storyId;
}

}  // namespace

MCAccountSync::MCAccountSync(MCUser& user, MCSyncFlags& flags, MCSyncQueue& queue,
                             MCBookDataBase& db, IAccountSyncHost& host)
    : user_(user), flags_(flags), queue_(queue), db_(db), host_(host) {
    ZRSingleton<MCWinHttpManager>::Instance();
}

MCAccountSync::~MCAccountSync() {
    Stop();
}

void MCAccountSync::Start() {
    if (!user_.IsLogin()) return;
    const std::wstring userId = user_.UserID();
    MCWinHttp* request = NewServiceRequest(this, kStepSettings);
    {
        ZRAutoLock guard(lock_);
        if (request_) {
            delete request;
            return;
        }
        request_ = request;
        steps_ = 1;
        chainUser_ = userId;
    }
    ZRSingleton<MCWinHttpManager>::Instance().Start(request, GetSettingUrl(userId));
}

void MCAccountSync::Stop() {
    DetachPendingRequest(lock_, request_);
}

bool MCAccountSync::IsRunning() {
    ZRAutoLock guard(lock_);
    return request_ != nullptr;
}

void MCAccountSync::Logout() {
    Stop();
    flags_.Clear();
    queue_.StoreUnsent();
    user_.SetUser(std::wstring(), std::wstring(), std::wstring(), 0, 0, 0);
    {
        // The account's lists leave together or not at all.
        MCBookTransaction transaction(db_);
        db_.ClearTable(L"Category");
        db_.RemoveFromHistory(std::wstring(), std::wstring());
        db_.ExecSQL(L"update book set InShelf=0;");
        transaction.Commit();
    }
    host_.PostToMainWindow(kMsgReloadShelf);
    host_.PostToMainWindow(kMsgRebuildCategories);
    host_.PostToMainWindow(kMsgReloadHistory);
}

bool MCAccountSync::OwnsRow(const std::wstring& rowUser) const {
    return rowUser.empty() || rowUser == chainUser_;
}

// ---------------------------------------------------------------------------
// The chain
// ---------------------------------------------------------------------------
std::wstring MCAccountSync::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    MCServiceReply reply;
    if (!failed) reply.Parse(request->GetBodyText());
    std::wstring next;
    bool stopped = false;
    switch (request->RequestType()) {
        case kStepSettings:
            OnSettings(reply);
            next = ContinueWithCategories(request);
            break;
        case kStepCategories:
            stopped = !OnCategories(request, reply);
            if (!stopped) next = ContinueWithShelf(request);
            break;
        case kStepShelf:
            stopped = !OnShelf(request, reply);
            if (!stopped) next = ContinueWithHistory(request);
            break;
        case kStepHistory:
            stopped = !OnHistory(request, reply);
            if (!stopped) next = EndChain(request);
            break;
        default:
            break;
    }
    // After the last reply the request finishes by itself.
    if (next.empty()) ReleasePendingRequest(lock_, request_, request);
    return next;
}

std::wstring MCAccountSync::Next(MCWinHttp* request, Step step) {
    std::wstring userId;
    {
        ZRAutoLock guard(lock_);
        if (request != request_ || steps_ >= kMaxSteps) return {};
        ++steps_;
        userId = chainUser_;
    }
    request->SetRequestType(step);
    switch (step) {
        case kStepCategories:
            return GetCategoryUrl(userId);
        case kStepShelf:
            return GetBookselfUrl(userId);
        case kStepHistory:
            return GetHistoryUrl(userId);
        default:
            return {};
    }
}

std::wstring MCAccountSync::ContinueWithCategories(MCWinHttp* request) {
    if (!flags_.CategoriesSynced()) return Next(request, kStepCategories);
    return ContinueWithShelf(request);
}

std::wstring MCAccountSync::ContinueWithShelf(MCWinHttp* request) {
    if (!flags_.ShelfSynced()) return Next(request, kStepShelf);
    return ContinueWithHistory(request);
}

std::wstring MCAccountSync::ContinueWithHistory(MCWinHttp* request) {
    if (!flags_.HistorySynced()) return Next(request, kStepHistory);
    host_.PostToReader(kMsgSyncFlags, flags_.Bits());
    return {};
}

std::wstring MCAccountSync::EndChain(MCWinHttp*) {
    host_.PostToMainWindow(kMsgReloadShelf);
    host_.PostToMainWindow(kMsgHideNotice);
    host_.PostToMainWindow(kMsgShowHistoryPage);
    host_.PostToReader(kMsgSyncFlags, flags_.Bits());
    return {};
}

void MCAccountSync::OnSettings(const MCServiceReply& reply) {
    if (!reply.IsParsed() || !reply.IsOk()) return;
    const Json::Value& data = reply.Member("data");
    if (data.isObject()) {
        const MCReadingSettings settings = ReadReadingSettings(data);
        db_.SetColorType(settings.ColorType);
        db_.SetFontName(settings.FontName);
        db_.SetFontSize(settings.FontSize);
        db_.SetSpeed(settings.Speed);
        db_.SetScrollPageWaitTime(settings.ScrollPageWaitTime);
    }
    host_.PostToReader(kMsgReadingSettingsChanged, 0);
}

bool MCAccountSync::OnCategories(MCWinHttp* request, const MCServiceReply& reply) {
    if (reply.IsParsed() && reply.IsOk()) {
        // The service's list, the queued changes over it and the operations
        // they send commit together; a stopped chain writes nothing.
        MCBookTransaction transaction(db_);
        const auto elements = JsonElements(reply.Root(), "data");
        // An account without categories has been merged as well: otherwise
        // its first categories would be queued again at every chain and
        // never reach the service.
        if (elements.empty()) flags_.SetCategoriesSynced(true);
        std::vector<MCCategoryRecord> service;
        for (const Json::Value* element : elements) {
            if (request->IsStopped()) return false;
            MCServiceCategory read;
            if (!ReadServiceCategory(*element, read)) continue;
            MCCategoryRecord category = read.Category;
            flags_.SetCategoriesSynced(true);
            if (read.OuterName != category.CategoryName) {
                // Renamed on the service: deleted under the old name, added
                // again under the new one with a new identifier.
                MCCategoryRecord old = category;
                old.CategoryName = read.OuterName;
                queue_.SyncCategory(std::wstring(), kSyncDelCategory, old);
                category.ID = NewGuidString();
                queue_.SyncCategory(std::wstring(), kSyncAddCategory, category);
                queue_.SendNextSyncRequest();
            }
            service.push_back(category);
            db_.SaveCategory(category);
        }
        if (service.size() == elements.size() && !ReplayCategories(request, service)) return false;
        transaction.Commit();
    }
    host_.PostToMainWindow(kMsgRebuildCategories);
    return true;
}

bool MCAccountSync::ReplayCategories(MCWinHttp* request, std::vector<MCCategoryRecord>& service) {
    db_.RequeueRowsOfGoneSenders();
    std::vector<MCSyncCategoryRecord> rows;
    db_.GetSyncCategories(rows);
    auto byName = [&](const std::wstring& name) {
        return std::find_if(service.begin(), service.end(),
                            [&](const MCCategoryRecord& c) { return c.CategoryName == name; });
    };
    for (const MCSyncCategoryRecord& row : rows) {
        if (request->IsStopped()) return false;
        const std::int32_t operation = SyncTypeFromName(row.SyncType);
        if (!IsCategoryOperation(operation) || !OwnsRow(row.UserID)) continue;
        // A row on its way (here or in the reader) is the local state as
        // well, but its sender sends it and deletes it.
        const bool onItsWay = !row.Sender.empty();
        bool send = false;
        MCCategoryRecord category;
        if (operation == kSyncAddCategory) {
            if (byName(row.CategoryName) == service.end()) {
                category = {row.RecordID.empty() ? NewGuidString() : row.RecordID, row.CategoryName,
                            row.CategoryIndex};
                service.push_back(category);
                db_.SaveCategoryName(category.ID, category.CategoryName);
                send = true;
            }
        } else {
            const auto found =
                std::find_if(service.begin(), service.end(),
                             [&](const MCCategoryRecord& c) { return c.ID == row.RecordID; });
            if (found != service.end()) {
                category = *found;
                service.erase(found);
                db_.DeleteCategory(category.CategoryName);
                send = true;
            }
        }
        if (onItsWay) continue;
        // The row goes out as it is and leaves the table when answered.
        if (send) {
            queue_.SyncCategory(row.UserID, operation, category, row.ID);
        } else {
            db_.DeleteSyncCategory(row.ID);
        }
    }
    std::vector<MCCategoryRecord> local;
    db_.GetCategories(local);
    for (const MCCategoryRecord& category : local) {
        if (byName(category.CategoryName) == service.end()) {
            db_.DeleteCategory(category.CategoryName);
        }
    }
    return true;
}

bool MCAccountSync::OnShelf(MCWinHttp* request, const MCServiceReply& reply) {
    if (!reply.IsParsed() || !reply.IsOk()) return true;
    const auto elements = JsonElements(reply.Root(), "data");
    std::vector<MCBookRecord> shelf;
    for (const Json::Value* element : elements) {
        if (request->IsStopped()) return false;
        MCBookRecord book;
        if (!ReadShelfEntry(*element, book)) continue;
        if (book.ID.empty()) book.ID = NewGuidString();
        shelf.push_back(std::move(book));
    }
    if (shelf.size() == elements.size()) flags_.SetServerShelf(std::move(shelf));
    return true;
}

bool MCAccountSync::OnHistory(MCWinHttp* request, const MCServiceReply& reply) {
    if (!reply.IsParsed() || !reply.IsOk()) return true;
    // Merged even when the service holds no history, so that a new account
    // receives the local one.
    flags_.SetHistorySynced(true);
    // The service's history, every queued change applied over it with the
    // operation it sends, and the local clean-up commit together; a stopped
    // chain writes nothing.
    MCBookTransaction transaction(db_);
    const auto elements = JsonElements(reply.Root(), "data");
    const std::vector<MCBookRecord> serverShelf = flags_.ServerShelf();
    std::vector<MCBookRecord> history;
    bool lastWasOld = false;
    for (const Json::Value* element : elements) {
        if (request->IsStopped()) return false;
        MCBookRecord book;
        bool currentForm = false;
        if (!ReadHistoryRecord(*element, book, currentForm)) continue;
        lastWasOld = !currentForm;
        if (!currentForm) {
            book.UpdateTime = book.AddShelfTime = 0;
            book.InShelf = false;
            const auto onShelf = std::find_if(
                serverShelf.begin(), serverShelf.end(),
                [&](const MCBookRecord& s) { return SameBook(s, book.SiteID, book.StoryID); });
            if (onShelf != serverShelf.end()) {
                book.UpdateTime = onShelf->UpdateTime;
                book.AddShelfTime = onShelf->AddShelfTime;
                book.StoryClass = onShelf->StoryClass;
                book.HaveUpdate = onShelf->HaveUpdate;
                book.StoryCategory = onShelf->StoryCategory;
                book.InShelf = true;
                MCBookRecord local;
                if (db_.GetBook(book.SiteID, book.StoryID, local)) {
                    book.VScrollBarPos = local.VScrollBarPos;
                    book.StoryVolumnURLFromHome = local.StoryVolumnURLFromHome;
                }
            }
            book.InHistory = true;
            // Sent back in the current form.
            const std::wstring previous = book.ID;
            if (book.ID.empty()) book.ID = NewGuidString();
            queue_.SyncBook(previous, std::wstring(), kSyncModifyHistory, book);
            queue_.SendNextSyncRequest();
        }
        if (!book.SiteID.empty() && !book.StoryID.empty()) history.push_back(std::move(book));
    }
    db_.SaveBooks(history);
    if (lastWasOld) {
        // The service kept the shelf apart: its books join the history.
        for (MCBookRecord book : serverShelf) {
            const bool listed = std::any_of(
                history.begin(), history.end(),
                [&](const MCBookRecord& h) { return SameBook(h, book.SiteID, book.StoryID); });
            if (listed) continue;
            db_.SaveBook(book);
            const std::wstring previous = book.ID;
            book.ID = NewGuidString();
            db_.SetBookID(book.SiteID, book.StoryID, book.ID);
            queue_.SyncBook(previous, std::wstring(), kSyncAddHistory, book);
            history.push_back(std::move(book));
        }
    }
    if (history.size() >= elements.size()) {
        if (!ReplayBooks(request, history)) return false;
        CleanUpLocal(history);
    }
    transaction.Commit();
    queue_.SendNextSyncRequest();
    return true;
}

bool MCAccountSync::ReplayBooks(MCWinHttp* request, std::vector<MCBookRecord>& history) {
    // The service's copies are stored by now; every change still queued or
    // on its way is applied over them, so none is lost to the merge.
    db_.RequeueRowsOfGoneSenders();
    std::vector<MCSyncBookRecord> rows;
    db_.GetSyncBooks(rows);
    for (const MCSyncBookRecord& row : rows) {
        if (request->IsStopped()) return false;
        if (!OwnsRow(row.UserID)) continue;
        std::int32_t operation = SyncTypeFromName(row.SyncType);
        if (!IsBookOperation(operation)) continue;  // stays queued
        // A row on its way (here or in the reader) is the local state as
        // well, but its sender sends it and deletes it.
        const bool onItsWay = !row.Sender.empty();
        if (operation == kSyncClrHistory) {
            if (onItsWay) {
                // Its sender empties the service's list.
                history.clear();
            } else {
                // Cleared before the merge: each book of the merged history
                // leaves it as a change of its own, and the service's shelf
                // stays.
                ClearMergedHistory(history);
                db_.DeleteSyncBook(row.ID);
            }
            continue;
        }
        bool apply = false;
        const bool adds = operation == kSyncAddHistory || operation == kSyncAddBookShelf;
        const bool known = std::any_of(history.begin(), history.end(), [&](const MCBookRecord& h) {
            return SameBook(h, row.Book.SiteID, row.Book.StoryID);
        });
        if (adds && !known) {
            history.push_back(row.Book);
            apply = true;
        } else {
            const auto found =
                std::find_if(history.begin(), history.end(),
                             [&](const MCBookRecord& h) { return h.ID == row.RecordID; });
            if (found != history.end()) {
                if (operation == kSyncDelHistory) {
                    history.erase(found);
                } else {
                    *found = row.Book;
                }
                apply = true;
            }
        }
        if (apply) {
            switch (operation) {
                case kSyncDelHistory:
                    db_.RemoveFromHistory(row.Book.SiteID, row.Book.StoryID);
                    break;
                case kSyncDelBookShelf:
                    db_.RemoveFromShelf(row.Book.SiteID, row.Book.StoryID);
                    break;
                default:
                    db_.SaveBook(row.Book);
                    break;
            }
        }
        if (onItsWay) continue;
        // The row goes out as it is and leaves the table when answered; one
        // that cannot be sent is dropped.
        if (!apply || !queue_.SyncBook(row.RecordID, std::wstring(), operation, row.Book, row.ID)) {
            db_.DeleteSyncBook(row.ID);
        }
    }
    return true;
}

void MCAccountSync::ClearMergedHistory(std::vector<MCBookRecord>& history) {
    std::vector<MCBookRecord> kept;
    for (MCBookRecord& book : history) {
        if (book.InHistory) {
            db_.RemoveFromHistory(book.SiteID, book.StoryID);
            SyncLeftHistory(db_, queue_, std::wstring(), book);
        }
        if (book.InShelf) {
            db_.SaveBook(book);
            kept.push_back(std::move(book));
        }
    }
    history = std::move(kept);
}

void MCAccountSync::CleanUpLocal(const std::vector<MCBookRecord>& history) {
    auto kept = [&](const std::wstring& id, bool shelf) {
        return std::any_of(history.begin(), history.end(), [&](const MCBookRecord& h) {
            return h.ID == id && (shelf ? h.InShelf : h.InHistory);
        });
    };
    std::vector<MCHistoryBookRecord> localHistory;
    db_.GetHistoryBooks(localHistory);
    for (const MCHistoryBookRecord& book : localHistory) {
        if (!kept(book.ID, false)) db_.RemoveFromHistory(book.SiteID, book.StoryID);
    }
    std::vector<MCShelfBookRecord> localShelf;
    db_.GetShelfBooks(localShelf);
    for (const MCShelfBookRecord& book : localShelf) {
        if (!kept(book.ID, true)) db_.RemoveFromShelf(book.SiteID, book.StoryID);
    }
}

}  // namespace Korvane
