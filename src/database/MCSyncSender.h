// The sender of queued synchronisation operations: each program (each
// database object) that sends rows of SyncBook and SyncCategory marks the
// rows it has on their way to the service with its sender name, and deletes
// a row only once the service has acknowledged it. A sender name is one of a
// few lock files beside the database, held for the sender's life; the kernel
// lets go of it when the program dies, so the rows of a killed program are
// told apart from those of a live one and go back to the queue.
#pragma once

#include <string>

#include "platform/core/ProcessLock.h"

namespace Korvane {

class MCSyncSender {
public:
    // Lock files a database has at most: more senders than this at once send
    // under no name (their rows look gone to the others).
    static constexpr int kSlots = 16;

    MCSyncSender() = default;
    MCSyncSender(const MCSyncSender&) = delete;
    MCSyncSender& operator=(const MCSyncSender&) = delete;

    // Holds the first free lock file beside the database; false when none
    // is free or the folder cannot take one.
    bool Take(const std::wstring& databasePath);
    bool Held() const { return !name_.empty(); }
    // "sender-<n>"; empty until taken.
    const std::wstring& Name() const { return name_; }

    // Whether some sender other than this object holds the name (a live
    // program, or another database object of this one). False for a name
    // that is none of the lock files.
    bool IsHeldElsewhere(const std::wstring& databasePath, const std::wstring& name) const;

    // The lock file of slot n.
    static std::wstring SlotPath(const std::wstring& databasePath, int slot);

private:
    platform::FileLock lock_;
    std::wstring name_;
};

}  // namespace Korvane
