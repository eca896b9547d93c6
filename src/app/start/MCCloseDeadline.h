// The program's bound on its own close: once the main window's close goes
// ahead (its Closing step), the process ends within kCloseDeadlineMs
// whatever it still waits for - a service that never answers, a request
// thread or a library that does not let go. Normally the process has ended
// long before; if not, it ends at the deadline as if killed, which loses
// nothing: every change is stored when it is made.
//
// Attached by the program to its main window only (never by tests that
// make windows of their own).
#pragma once

#include <cstdint>

#include "app/MCMainFeature.h"

namespace Korvane {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers slow the close down, and their leak check runs after it:
// it must not be cut short.
inline constexpr std::uint32_t kCloseDeadlineMs = 30000;
#else
inline constexpr std::uint32_t kCloseDeadlineMs = 4500;
#endif

// Starts the count: after `deadlineMs` the process ends with status 0 and a
// word on the standard error stream. Any thread; the first call counts.
void ArmCloseDeadline(std::uint32_t deadlineMs);

class MCCloseDeadline : public MCMainFeature {
public:
    explicit MCCloseDeadline(std::uint32_t deadlineMs = kCloseDeadlineMs)
        : deadlineMs_(deadlineMs) {}
    void Attach(MCFeatureHost& host) override;

private:
    std::uint32_t deadlineMs_;
};

}  // namespace Korvane
