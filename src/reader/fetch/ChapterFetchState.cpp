#include "reader/fetch/ChapterFetchState.h"

namespace Korvane {

void ChapterFetchState::NoteBook(Book book) {
    std::lock_guard<std::mutex> lock(bookMutex_);
    book_ = std::move(book);
}

ChapterFetchState::Book ChapterFetchState::NotedBook() const {
    std::lock_guard<std::mutex> lock(bookMutex_);
    return book_;
}

void ChapterFetchState::SetClaimedPath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(fileMutex_);
    claimedPath_ = path;
}

std::wstring ChapterFetchState::ClaimedPath() const {
    std::lock_guard<std::mutex> lock(fileMutex_);
    return claimedPath_;
}

std::wstring ChapterFetchState::TakeClaimedPath() {
    std::wstring path;
    std::lock_guard<std::mutex> lock(fileMutex_);
    path.swap(claimedPath_);
    return path;
}

void ChapterFetchState::SetStopping(bool stopping) {
    stopping_ = stopping;
}

bool ChapterFetchState::Stopping() const {
    return stopping_;
}

}  // namespace Korvane
