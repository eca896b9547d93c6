#include "base/ZRThread.h"

namespace Korvane {

ZRThread::ZRThread(ZRThreadProc procedure, void* userData)
    : state_(std::make_shared<ZRThreadState>()) {
    state_->procedure = std::move(procedure);
    state_->userData = userData;
}

ZRThread::~ZRThread() {
    Close();
}

bool ZRThread::Start() {
    if (!state_->procedure || state_->handle != nullptr) {
        return false;
    }
    std::shared_ptr<ZRThreadState> state = state_;
    platform::ThreadHandle handle =
        platform::CreateThread([state] { return ThreadProc(state); }, true);
    if (handle == nullptr) {
        state_->threadId = 0;
        state_->running = 0;
        return false;
    }
    state_->handle = handle;
    state_->threadId = handle->Id();
    state_->running = 1;
    if (!handle->Resume()) {
        Close();
        return false;
    }
    return true;
}

void ZRThread::Close() {
    state_->handle.reset();
    state_->threadId = 0;
    state_->running = 0;
}

void ZRThread::Join() {
    if (state_->handle == nullptr) return;
    if (platform::WaitForOne(*state_->handle, kZRInfinite) != kZRWaitObject0) return;
    Close();
}

void ZRThread::Destroy(ZRThread* thread) {
    delete thread;
}

uint32_t ZRThread::ThreadProc(const std::shared_ptr<ZRThreadState>& state) {
    state->running = 1;
    uint32_t code = 0;
    try {
        state->procedure(state->userData);
    } catch (...) {
        code = 1;
    }
    state->running = 0;
    return code;
}

uint32_t ZRThread::Wait(uint32_t timeoutMs) const {
    if (state_->handle == nullptr) {
        return kZRWaitFailed;
    }
    return platform::WaitForOne(*state_->handle, timeoutMs);
}

bool ZRThread::GetExitCode(uint32_t& code) const {
    if (state_->handle == nullptr) {
        return false;
    }
    code = state_->handle->ExitCode();
    return true;
}

}  // namespace Korvane
