// The road from any thread to one object of the UI thread. Post queues a
// call to the object through platform::RunOnUiThread; the call runs there
// later, never inside Post, and only while the link is alive: once the link
// has been destroyed (or has dropped what was queued), calls still queued
// find it cut and do nothing.
//
// What a call needs travels inside it as an owned value, moved in when it is
// posted: every post carries its own value, so no later post can overwrite
// an earlier one, and no pointer to data of the posting thread crosses over.
// Calls run in the order they were posted.
//
// The link is a member of the object it leads to and is destroyed on the UI
// thread, so a queued call never reaches a deleted object:
//
//     class MyWnd : public ZRWindowImplBase {
//         ZRUiLink<MyWnd> ui_{this};
//         void OnFileWritten(std::wstring path);  // UI thread
//         ...
//     };
//     // on a worker:
//     ui_.Post([path = std::move(path)](MyWnd& w) mutable {
//         w.OnFileWritten(std::move(path));
//     });
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/gui/Window.h"

namespace Korvane {

template <class Target>
class ZRUiLink {
public:
    explicit ZRUiLink(Target* target) : state_(std::make_shared<State>(target)) {}
    ~ZRUiLink() { Current()->target = nullptr; }
    ZRUiLink(const ZRUiLink&) = delete;
    ZRUiLink& operator=(const ZRUiLink&) = delete;

    // Any thread. `call` is invoked as call(Target&) on the UI thread.
    template <class Call>
    void Post(Call call) const {
        // The call may hold move-only values; the UI thread's queue copies
        // what it holds, so the call travels in a shared box.
        auto box = std::make_shared<Call>(std::move(call));
        platform::RunOnUiThread([state = Current(), box = std::move(box)] {
            if (Target* target = state->target.load()) (*box)(*target);
        });
    }

    // UI thread. Calls queued so far are dropped; later posts arrive again.
    void DropQueued() {
        std::lock_guard<std::mutex> lock(mutex_);
        auto fresh = std::make_shared<State>(state_->target.load());
        state_->target = nullptr;
        state_ = std::move(fresh);
    }

private:
    struct State {
        explicit State(Target* t) : target(t) {}
        std::atomic<Target*> target;
    };
    std::shared_ptr<State> Current() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_;
    }

    mutable std::mutex mutex_;  // state_, replaced by DropQueued
    std::shared_ptr<State> state_;
};

}  // namespace Korvane
