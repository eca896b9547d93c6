// The engine's network processes, found by name among this process's
// children (ChildProcesses.h) before and after the calls that start them,
// and then each watched through a pidfd, whose end wakes the main loop at a
// high priority: while they run nothing is read. Where the kernel gives no
// pidfd, a process's stat alone is read at each look.
#include "platform/web/NetworkProcessWatch.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/web/ChildProcesses.h"

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace Korvane::platform {

namespace {

// The kernel keeps 15 letters of a process's name.
constexpr const char* kNetworkProcessName = "WebKitNetworkPr";

// A network process seen running: its number and start name it for sure.
struct Process {
    pid_t pid = 0;  // 0: none
    unsigned long long start = 0;
    int pidfd = -1;    // where the kernel gave one
    guint source = 0;  // the watch of the pidfd
};

enum class State {
    Running,  // the context's process is known and watched
    Asking,   // it ended: the engine is asked, its answer awaited
    Waiting,  // no process of the context is known: one charged to none ends first
};

struct Watch {
    int id = 0;
    NetworkProcessCalls calls;
    State state = State::Running;
    Process process;
    gint64 endedAt = -1;    // when its last process ended (monotonic µs), -1: none did
    bool untold = false;    // an end the context has not been told of yet
    unsigned question = 0;  // the last question asked of the engine
    guint late = 0;         // the time-out of the engine's answer
};

struct Watches {
    std::vector<std::unique_ptr<Watch>> all;
    std::vector<Process> unexplained;  // charged to no context
    guint look = 0;  // the looks, while any context waits or a process has no pidfd
};

Watches& TheWatches() {
    static Watches watches;
    return watches;
}

Watch* Find(int id) {
    for (auto& watch : TheWatches().all) {
        if (watch->id == id) return watch.get();
    }
    return nullptr;
}

bool StillRunning(const Process& process) {
    ProcessStat stat;
    return ReadProcessStat(process.pid, &stat) && stat.start == process.start && IsRunning(stat);
}

// The network processes among this process's children now.
std::vector<Process> RunningNetworkProcesses() {
    std::vector<Process> running;
    for (const pid_t child : ChildProcesses()) {
        ProcessStat stat;
        if (ReadProcessStat(child, &stat) && stat.name == kNetworkProcessName && IsRunning(stat)) {
            running.push_back({child, stat.start});
        }
    }
    return running;
}

bool Same(const Process& a, const Process& b) {
    return a.pid == b.pid && a.start == b.start;
}

// Held by a watch, or known to be charged to none.
bool Known(const Process& process) {
    const Watches& w = TheWatches();
    for (const auto& watch : w.all) {
        if (watch->process.pid != 0 && Same(watch->process, process)) return true;
    }
    return std::any_of(w.unexplained.begin(), w.unexplained.end(),
                       [&](const Process& p) { return Same(p, process); });
}

// A pidfd of the process, checked to be of that process (its number may
// have been given again between the look and the open).
int OpenPidfd(const Process& process) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, process.pid, 0));
    if (fd < 0) return -1;
    if (StillRunning(process)) return fd;
    close(fd);
    return -1;
}

// Waits for the process's end on a pidfd (it reads as ready once the
// process has ended), at a priority above the engine's own sources.
void Follow(Process& process, GUnixFDSourceFunc ended, gpointer key) {
    process.pidfd = OpenPidfd(process);
    if (process.pidfd < 0) return;
    GSource* source = g_unix_fd_source_new(process.pidfd, G_IO_IN);
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(source, G_SOURCE_FUNC(ended), key, nullptr);
    process.source = g_source_attach(source, nullptr);
    g_source_unref(source);
}

void Unfollow(Process& process) {
    if (process.source) g_source_remove(process.source);
    process.source = 0;
    if (process.pidfd >= 0) close(process.pidfd);
    process.pidfd = -1;
}

gboolean Look(gpointer);

void LookSoon() {
    Watches& w = TheWatches();
    if (w.look == 0) w.look = g_timeout_add(kNetworkWatchMs, Look, nullptr);
}

gboolean OnUnexplainedPidfd(gint, GIOCondition, gpointer);

// Processes that no call explains: charged to none, their ends followed.
void ChargeToNone(const std::vector<Process>& processes) {
    Watches& w = TheWatches();
    for (const Process& found : processes) {
        if (Known(found)) continue;
        w.unexplained.push_back(found);
        Process& process = w.unexplained.back();
        Follow(process, OnUnexplainedPidfd, GINT_TO_POINTER(process.pid));
        if (process.pidfd < 0) LookSoon();
    }
}

gboolean OnWatchPidfd(gint, GIOCondition, gpointer id);

// Runs `call`, a call of the engine on the watch's context alone: a network
// process that appeared while it ran is the context's, where the context
// has none known. Those running before it that nobody holds, and any other
// that appeared, are charged to none. Whether the context's was found.
bool RunCharged(Watch& watch, const std::function<void()>& call) {
    std::vector<Process> before = RunningNetworkProcesses();
    ChargeToNone(before);
    call();
    std::vector<Process> appeared;
    for (const Process& process : RunningNetworkProcesses()) {
        const bool old = std::any_of(before.begin(), before.end(),
                                     [&](const Process& p) { return Same(p, process); });
        if (!old && !Known(process)) appeared.push_back(process);
    }
    if (appeared.size() != 1 || watch.process.pid != 0) {
        ChargeToNone(appeared);
        return false;
    }
    watch.process = appeared.front();
    watch.state = State::Running;
    Follow(watch.process, OnWatchPidfd, GINT_TO_POINTER(watch.id));
    if (watch.process.pidfd < 0) LookSoon();
    return true;
}

// The context is told of the end it has not heard of yet.
void Tell(Watch& watch) {
    if (watch.late) g_source_remove(watch.late);
    watch.late = 0;
    if (!watch.untold) return;
    watch.untold = false;
    // The handler may end views and start loads: copied, as it may run
    // code that makes another context (and so another watch).
    const std::function<void()> ended = watch.calls.ended;
    if (ended) ended();
}

void OnAnswer(int id, unsigned question) {
    Watch* watch = Find(id);
    // An answer to an earlier question says nothing of the last end.
    if (!watch || question != watch->question) return;
    // The engine has handled the end: it starts the context's next process
    // for the first call that needs one, this one.
    if (watch->state != State::Running && !RunCharged(*watch, watch->calls.start)) {
        watch->state = State::Waiting;
        LookSoon();
    }
    Tell(*watch);
}

// No answer in time: the context is told all the same, and waits.
gboolean OnLate(gpointer id) {
    Watch* watch = Find(GPOINTER_TO_INT(id));
    if (!watch) return G_SOURCE_REMOVE;
    watch->late = 0;  // removed by returning
    if (watch->state == State::Asking) watch->state = State::Waiting;
    LookSoon();
    Tell(*watch);
    return G_SOURCE_REMOVE;
}

// Asks the engine of the watch's context; at its answer the context's next
// process is started and charged to it.
void Ask(Watch& watch) {
    watch.state = State::Asking;
    const unsigned question = ++watch.question;
    const int id = watch.id;
    if (RunCharged(watch,
                   [&] { watch.calls.askEngine([id, question] { OnAnswer(id, question); }); })) {
        Tell(watch);
        return;
    }
    if (watch.late == 0) watch.late = g_timeout_add(kEngineAnswerMs, OnLate, GINT_TO_POINTER(id));
}

// The context's process has ended: the engine is asked before it has
// handled that end itself.
void Ended(Watch& watch) {
    Unfollow(watch.process);
    watch.process = {};
    watch.endedAt = g_get_monotonic_time();
    watch.untold = true;
    Ask(watch);
}

gboolean OnWatchPidfd(gint, GIOCondition, gpointer id) {
    Watch* watch = Find(GPOINTER_TO_INT(id));
    if (!watch) return G_SOURCE_REMOVE;
    watch->process.source = 0;  // removed by returning
    Ended(*watch);
    return G_SOURCE_REMOVE;
}

// A process charged to none has ended: it may have been a waiting
// context's, which now asks again for its next one.
void UnexplainedEnded(pid_t pid) {
    Watches& w = TheWatches();
    for (auto it = w.unexplained.begin(); it != w.unexplained.end(); ++it) {
        if (it->pid != pid) continue;
        Unfollow(*it);
        w.unexplained.erase(it);
        break;
    }
    std::vector<int> waiting;
    for (const auto& watch : w.all) {
        if (watch->state == State::Waiting) waiting.push_back(watch->id);
    }
    for (const int id : waiting) {
        if (Watch* watch = Find(id)) Ask(*watch);
    }
}

gboolean OnUnexplainedPidfd(gint, GIOCondition, gpointer pid) {
    for (Process& process : TheWatches().unexplained) {
        if (process.pid == GPOINTER_TO_INT(pid)) process.source = 0;  // removed by returning
    }
    UnexplainedEnded(GPOINTER_TO_INT(pid));
    return G_SOURCE_REMOVE;
}

gboolean Look(gpointer) {
    Watches& w = TheWatches();
    // Processes followed without a pidfd: their stat.
    std::vector<int> ended;
    for (const auto& watch : w.all) {
        if (watch->process.pid != 0 && watch->process.pidfd < 0 && !StillRunning(watch->process)) {
            ended.push_back(watch->id);
        }
    }
    for (const int id : ended) {
        if (Watch* watch = Find(id)) Ended(*watch);
    }
    std::vector<pid_t> gone;
    for (const Process& process : w.unexplained) {
        if (process.pidfd < 0 && !StillRunning(process)) gone.push_back(process.pid);
    }
    for (const pid_t pid : gone) UnexplainedEnded(pid);
    const bool waiting = std::any_of(w.all.begin(), w.all.end(), [](const auto& watch) {
        return watch->state != State::Running;
    });
    // While a context waits, a process the engine started by itself is
    // charged to none, so that its end is seen.
    if (waiting) ChargeToNone(RunningNetworkProcesses());
    const bool unfollowed =
        std::any_of(w.all.begin(), w.all.end(),
                    [](const auto& watch) {
                        return watch->process.pid != 0 && watch->process.pidfd < 0;
                    }) ||
        std::any_of(w.unexplained.begin(), w.unexplained.end(),
                    [](const Process& process) { return process.pidfd < 0; });
    if (waiting || unfollowed) return G_SOURCE_CONTINUE;
    w.look = 0;
    return G_SOURCE_REMOVE;
}

}  // namespace

int WatchNetworkProcess(const std::function<NetworkProcessCalls()>& make) {
    Watches& w = TheWatches();
    auto owned = std::make_unique<Watch>();
    Watch& watch = *owned;
    watch.id = static_cast<int>(w.all.size()) + 1;
    w.all.push_back(std::move(owned));
    if (!RunCharged(watch, [&] { watch.calls = make(); })) {
        // None appeared while the context was made: the engine starts it
        // for the first call that needs it.
        if (!RunCharged(watch, watch.calls.start)) {
            watch.state = State::Waiting;
            LookSoon();
        }
    }
    return watch.id;
}

bool NetworkProcessEndedWithin(int id, std::uint32_t ms) {
    const Watch* watch = Find(id);
    if (!watch) return false;
    if (watch->process.pid != 0 && !StillRunning(watch->process)) return true;
    return watch->endedAt >= 0 &&
           g_get_monotonic_time() - watch->endedAt < static_cast<gint64>(ms) * 1000;
}

}  // namespace Korvane::platform
