// A link from any thread to one object of the UI thread. Post queues a call
// to the object through platform::RunOnUiThread; the call runs there later,
// never inside Post, and only while the link is alive: once the link has been
// destroyed, calls still queued find it cut and are dropped.
//
// The link is owned by (or is a member of) the object it leads to and is
// destroyed on the UI thread, so a queued call never reaches a deleted
// object. What a call needs travels inside it, copied when it is posted.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "platform/gui/Window.h"

namespace Korvane {

template <class Target>
class MCUiLink {
public:
    explicit MCUiLink(Target* target) : state_(std::make_shared<State>(target)) {}
    ~MCUiLink() { state_->target = nullptr; }
    MCUiLink(const MCUiLink&) = delete;
    MCUiLink& operator=(const MCUiLink&) = delete;

    // Any thread. `call` is invoked as call(Target&) on the UI thread.
    template <class Call>
    void Post(Call call) const {
        platform::RunOnUiThread([state = state_, call = std::move(call)]() mutable {
            if (Target* target = state->target.load()) call(*target);
        });
    }

private:
    struct State {
        explicit State(Target* t) : target(t) {}
        std::atomic<Target*> target;
    };
    std::shared_ptr<State> state_;
};

}  // namespace Korvane
