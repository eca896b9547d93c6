// Independent pieces of work done on worker threads and taken back in their
// order on the calling thread: the archive writer compresses entries this
// way, the exporters build chapters this way. At most `ahead` results wait
// to be taken, so memory stays bounded however long the list is.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Korvane {

// Worker threads worth starting for `count` pieces of work: one per
// processor, at most 8, at least 1, never more than the pieces.
unsigned OrderedWorkThreads(std::size_t count);

// Runs produce(i) for every i in [0, count) on worker threads and hands each
// result to consume(i, result) on the calling thread, in index order. Ends
// early, without producing the rest, when consume returns false or stop()
// (checked by the workers before each piece and by the caller after each
// result; may be empty) returns true. A piece whose produce threw ends the
// run there. True when every result was consumed.
template <class T>
bool RunInOrder(std::size_t count, const std::function<T(std::size_t)>& produce,
                const std::function<bool(std::size_t, T&)>& consume,
                const std::function<bool()>& stop = {}) {
    if (count == 0) return !(stop && stop());
    const unsigned threads = OrderedWorkThreads(count);
    const std::size_t ahead = 4 * static_cast<std::size_t>(threads);

    std::mutex lock;
    std::condition_variable changed;
    std::size_t next = 0;   // the next index a worker takes
    std::size_t taken = 0;  // results the caller has taken
    bool quit = false;
    // Slot i % ahead holds the result of i until the caller takes it; an
    // empty optional with `done` set stands for a piece that failed.
    std::vector<std::optional<T>> slots(ahead);
    std::vector<char> done(ahead, 0);

    auto work = [&] {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return quit || next >= count || next < taken + ahead; });
                if (quit || next >= count) return;
                index = next++;
            }
            std::optional<T> result;
            if (!(stop && stop())) {
                try {
                    result.emplace(produce(index));
                } catch (...) {
                    result.reset();
                }
            }
            {
                std::lock_guard<std::mutex> guard(lock);
                slots[index % ahead] = std::move(result);
                done[index % ahead] = 1;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);

    bool whole = true;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<T> result;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return done[i % ahead] != 0; });
            result = std::move(slots[i % ahead]);
            slots[i % ahead].reset();
            done[i % ahead] = 0;
            taken = i + 1;
        }
        changed.notify_all();
        if (!result || (stop && stop()) || !consume(i, *result)) {
            whole = false;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        quit = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
    return whole;
}

}  // namespace Korvane
