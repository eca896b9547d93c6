#include "platform/net/CurlTransferPool.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/HttpTransfer.h"

namespace Korvane::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Connections a pooled handle keeps open (a site and its image host, say).
constexpr long kConnectionsPerHandle = 4;
// Idle handles kept at most; beyond that the oldest is closed.
constexpr std::size_t kMaxIdleHandles = 32;

struct Share {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        if (data >= 0 && data < CURL_LOCK_DATA_LAST) static_cast<Share*>(user)->locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) {
        if (data >= 0 && data < CURL_LOCK_DATA_LAST) {
            static_cast<Share*>(user)->locks[data].unlock();
        }
    }

    Share() {
        share = curl_share_init();
        if (!share) return;
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Share::Lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Share::Unlock);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
};

struct IdleHandle {
    CURLM* multi;
    std::string origin;
    Clock::time_point since;
};

// Idle multi handles, oldest first, and the thread that closes expired ones.
class Pool {
public:
    CURLM* Take(const std::string& origin) {
        {
            std::lock_guard<std::mutex> g(mutex_);
            for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
                if (it->origin == origin) {
                    CURLM* multi = it->multi;
                    idle_.erase(std::next(it).base());
                    return multi;
                }
            }
        }
        CURLM* multi = curl_multi_init();
        if (multi) curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kConnectionsPerHandle);
        return multi;
    }

    void Give(CURLM* multi, std::string origin) {
        CURLM* surplus = nullptr;
        bool wake = false;
        {
            std::lock_guard<std::mutex> g(mutex_);
            if (!sweeper_ && !exiting_) {
                try {
                    std::thread([this] { Sweep(); }).detach();
                    sweeper_ = true;
                } catch (const std::system_error&) {
                    // Without the thread that closes idle handles, none is kept.
                }
            }
            if (sweeper_ || exiting_) {
                // At exit the handle stays with its connections to the end of the process.
                // The sweeper waits for the oldest handle, or looks again within a
                // handle's life: only a sweeper asleep for good needs waking.
                wake = idle_.empty() && sweeperAsleep_;
                idle_.push_back(IdleHandle{multi, std::move(origin), Clock::now()});
                if (idle_.size() > kMaxIdleHandles && !exiting_) {
                    surplus = idle_.front().multi;
                    idle_.pop_front();
                }
            } else {
                surplus = multi;
            }
        }
        if (wake) cv_.notify_all();
        if (surplus) curl_multi_cleanup(surplus);
    }

    // At exit: the sweeper closes nothing more, and a close in progress ends
    // first, before the TLS library's own exit handler frees its state. Idle
    // connections are left to the end of the process.
    void StopSweeping() {
        std::unique_lock<std::mutex> l(mutex_);
        exiting_ = true;
        cv_.notify_all();
        cv_.wait(l, [this] { return !closing_; });
    }

    void CloseAll() {
        std::deque<IdleHandle> all;
        {
            std::lock_guard<std::mutex> g(mutex_);
            all.swap(idle_);
        }
        for (auto& h : all) curl_multi_cleanup(h.multi);
    }

private:
    // Lives as long as the process; closes handles idle for longer than their life.
    void Sweep() {
        std::unique_lock<std::mutex> l(mutex_);
        for (;;) {
            if (exiting_) return;
            if (idle_.empty()) {
                // Handles come and go by the hundred in a burst: rather than be
                // woken for each first one, look again within a handle's life,
                // and sleep for good only once a whole life went by without any.
                if (!cv_.wait_for(l, kIdleTransferHandleLife,
                                  [this] { return exiting_ || !idle_.empty(); })) {
                    sweeperAsleep_ = true;
                    cv_.wait(l, [this] { return exiting_ || !idle_.empty(); });
                    sweeperAsleep_ = false;
                }
                continue;
            }
            const auto due = idle_.front().since + kIdleTransferHandleLife;
            if (Clock::now() < due) {
                cv_.wait_until(l, due);
                continue;
            }
            CURLM* multi = idle_.front().multi;
            idle_.pop_front();
            closing_ = true;
            l.unlock();
            curl_multi_cleanup(multi);
            l.lock();
            closing_ = false;
            cv_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<IdleHandle> idle_;
    bool sweeper_ = false;
    bool closing_ = false;        // the sweeper is closing a handle
    bool sweeperAsleep_ = false;  // waits for a first handle without a time limit
    bool exiting_ = false;
};

// Both live until the process ends: request threads may still run while
// static objects are destroyed.
Share& TheShare() {
    static Share* share = new Share;
    return *share;
}

Pool& ThePool() {
    // Made after libcurl's global set-up (and the TLS library's exit handler),
    // so that this exit handler runs before that one.
    static Pool* pool = [] {
        auto* p = new Pool;
        std::atexit([] { ThePool().StopSweeping(); });
        return p;
    }();
    return *pool;
}

}  // namespace

CURLSH* SharedTransferData() {
    return TheShare().share;
}

PooledMultiHandle::PooledMultiHandle(std::string origin)
    : origin_(std::move(origin)), multi_(ThePool().Take(origin_)) {}

PooledMultiHandle::~PooledMultiHandle() {
    if (!multi_) return;
    if (keep_) {
        ThePool().Give(multi_, std::move(origin_));
    } else {
        curl_multi_cleanup(multi_);
    }
}

void CloseIdleHttpConnections() {
    ThePool().CloseAll();
}

}  // namespace Korvane::platform
