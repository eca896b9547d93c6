#include "reader/ChapterFileClaims.h"

namespace Korvane {

MCChapterFileClaims& MCChapterFileClaims::Instance() {
    static MCChapterFileClaims instance;
    return instance;
}

bool MCChapterFileClaims::TryClaim(const std::wstring& path, const void* owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, inserted] = owners_.emplace(path, owner);
    return inserted || it->second == owner;
}

void MCChapterFileClaims::ReleaseLocked(std::map<std::wstring, const void*>::iterator it) {
    const std::wstring path = it->first;
    owners_.erase(it);
    auto range = waiters_.equal_range(path);
    std::vector<Waiter> ready;
    for (auto w = range.first; w != range.second; ++w) ready.push_back(std::move(w->second));
    waiters_.erase(range.first, range.second);
    for (auto& w : ready) w.done(path);
}

void MCChapterFileClaims::Release(const std::wstring& path, const void* owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = owners_.find(path);
    if (it != owners_.end() && it->second == owner) ReleaseLocked(it);
}

void MCChapterFileClaims::ReleaseAll(const void* owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = owners_.begin(); it != owners_.end();) {
        auto next = std::next(it);
        if (it->second == owner) ReleaseLocked(it);
        it = next;
    }
}

void MCChapterFileClaims::WaitFor(const std::wstring& path, const void* waiter,
                                  std::function<void(const std::wstring&)> done) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (owners_.find(path) == owners_.end()) {
        done(path);
        return;
    }
    waiters_.emplace(path, Waiter{waiter, std::move(done)});
}

void MCChapterFileClaims::CancelWaits(const void* waiter) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (it->second.waiter == waiter) {
            it = waiters_.erase(it);
        } else {
            ++it;
        }
    }
}

const void* MCChapterFileClaims::OwnerOf(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = owners_.find(path);
    return it == owners_.end() ? nullptr : it->second;
}

}  // namespace Korvane
