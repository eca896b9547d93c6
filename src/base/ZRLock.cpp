#include "base/ZRLock.h"

#include <new>

namespace Korvane {

namespace {
// The system's code for a handle of the wrong kind, or none.
constexpr uint32_t kErrorInvalidHandle = 6;
}  // namespace

ZRLock::ZRLock() : section_(new (std::nothrow) platform::RecursiveMutex) {}

bool ZRLock::Create() {
    if (section_ == nullptr) {
        section_ = new (std::nothrow) platform::RecursiveMutex;
    }
    return section_ != nullptr;
}

void ZRLock::Destroy() {
    delete section_;
    section_ = nullptr;
}

void ZRLock::Enter() {
    if (section_ != nullptr) {
        section_->Lock();
    }
}

bool ZRLock::TryEnter() {
    return section_ != nullptr && section_->TryLock();
}

void ZRLock::Leave() {
    if (section_ != nullptr) {
        section_->Unlock();
    }
}

ZRAutoLock::ZRAutoLock(ZRLock* cell) {
    if (cell != nullptr && cell->Section() != nullptr) {
        entered_ = cell->Section();
        entered_->Lock();
    }
}

ZRAutoLock::~ZRAutoLock() {
    // Leaves exactly the section that was entered, even if the owner's cell
    // changed meanwhile.
    if (entered_ != nullptr) {
        entered_->Unlock();
    }
}

ZRHandle& ZRHandle::operator=(ZRHandle&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::move(other.handle_);
    }
    return *this;
}

uint32_t ZRHandle::Close() {
    // Dropping our reference cannot fail; the object itself lives on while
    // others (a running thread, another owner) still hold it.
    handle_.reset();
    return 0;
}

uint32_t ZRHandle::SetEvent() {
    return SetEventHandle(handle_) ? 0u : kErrorInvalidHandle;
}

uint32_t ZRHandle::ResetEvent() {
    return ResetEventHandle(handle_) ? 0u : kErrorInvalidHandle;
}

void ZRHandle::Reset(ZRWaitHandle handle) {
    Close();
    handle_ = std::move(handle);
}

}  // namespace Korvane
