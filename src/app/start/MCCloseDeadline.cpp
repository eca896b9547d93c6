#include "app/start/MCCloseDeadline.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "app/MCFeatureHost.h"
#include "platform/core/Process.h"
#include "shared/MCTrace.h"

namespace Korvane {

void ArmCloseDeadline(std::uint32_t deadlineMs) {
    static std::atomic<bool> armed{false};
    if (armed.exchange(true)) return;
    // Detached: a process that ends first takes the thread with it.
    std::thread([deadlineMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(deadlineMs));
        // Its trace goes out with its word: nothing at the end waits on the
        // error stream.
        platform::EndProcessNow(
            0, MCTraceLine(L"the close did not end in time: the process ends now") +
                   "Vellora: 程序关闭超时，已直接结束。\n");
    }).detach();
}

void MCCloseDeadline::Attach(MCFeatureHost& host) {
    host.OnStep(MCMainStep::Closing, [this] { ArmCloseDeadline(deadlineMs_); });
}

}  // namespace Korvane
