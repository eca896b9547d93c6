// One owner per chapter cache file at a time. The reading view and the
// preloader each fetch chapters with a fetcher of their own; before either
// downloads a chapter it claims the chapter's file, so that one chapter is
// never downloaded twice at once into the same file. An owner that finds the
// file claimed may wait for it: its callback runs when the claim ends (the
// file written, or the download given up).
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane {

class MCChapterFileClaims {
public:
    // The process-wide registry.
    static MCChapterFileClaims& Instance();

    // True when the file was free (it is now the owner's) or already the
    // owner's; false when another owner holds it.
    bool TryClaim(const std::wstring& path, const void* owner);
    // Ends the owner's claim on the file (nothing when it is not the owner's)
    // and runs the callbacks of those waiting for it.
    void Release(const std::wstring& path, const void* owner);
    // Ends every claim of the owner.
    void ReleaseAll(const void* owner);
    // Runs `done` (with the path) when the file's claim ends; at once when it
    // is not claimed. Callbacks run on the releasing thread, under the
    // registry's lock: they must be short and must not call the registry.
    void WaitFor(const std::wstring& path, const void* waiter,
                 std::function<void(const std::wstring&)> done);
    // Drops the waiter's callbacks; none of them runs after this returns.
    void CancelWaits(const void* waiter);
    // The owner of the file, null when free.
    const void* OwnerOf(const std::wstring& path);

private:
    struct Waiter {
        const void* waiter;
        std::function<void(const std::wstring&)> done;
    };
    void ReleaseLocked(std::map<std::wstring, const void*>::iterator it);

    std::mutex mutex_;
    std::map<std::wstring, const void*> owners_;
    std::multimap<std::wstring, Waiter> waiters_;
};

}  // namespace Korvane
