// The link between programs: a published window receives posts and copies
// sent over its socket from another thread (standing in for the other
// program), in order, marked foreign, and answers copies with its result.
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/core/FileSystem.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/WindowLink.h"
#include "support/FullLinkQueue.h"

namespace gui_test {
namespace {

constexpr const wchar_t* kClass = L"LinkTestForm";

class WindowLinkTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        Log().clear();
        Respond() = nullptr;
        window_ = MakeWindow(10, 10, 200, 100);
        ASSERT_TRUE(server_.Publish(window_, kClass));
    }
    void TearDown() override {
        server_.Close();
        Respond() = nullptr;
        OffscreenTest::TearDown();
    }

    // Dispatches messages until `done` holds or five seconds pass.
    template <class Done>
    bool PumpUntil(Done done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Msg msg;
            while (PeekMessage(&msg, true)) DispatchMessage(msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    Korvane::testing::TestTempDir temp_;  // runtime folder of the test
    WindowLinkServer server_;
    HWindow window_ = nullptr;
};

TEST_F(WindowLinkTest, PostsArriveInOrderMarkedForeignAndSystemMessagesAreDropped) {
    std::vector<bool> foreign;
    Respond() = [&](HWindow, std::uint32_t message, WParam, LParam) -> std::optional<LResult> {
        if (message >= WM_USER) foreign.push_back(IsForeignMessage());
        return std::nullopt;
    };
    std::thread peer([] {
        RemoteWindow remote;
        ASSERT_TRUE(remote.Connect(kClass));
        EXPECT_TRUE(remote.Post(2026, 1, 1920));
        EXPECT_TRUE(remote.Post(WM_SETTEXT, 0, 0x1234));  // a pointer message: dropped
        EXPECT_TRUE(remote.Post(2045, 0, 0));
        EXPECT_TRUE(remote.Post(2059, 7, -5));
    });
    peer.join();
    ASSERT_TRUE(PumpUntil([] { return Only({2026, 2045, 2059}).size() == 3; }));
    auto got = Only({2026, 2045, 2059, WM_SETTEXT});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, 2026u);
    EXPECT_EQ(got[0].wParam, 1u);
    EXPECT_EQ(got[0].lParam, 1920);
    EXPECT_EQ(got[1].message, 2045u);
    EXPECT_EQ(got[2].wParam, 7u);
    EXPECT_EQ(got[2].lParam, -5);
    EXPECT_EQ(foreign, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(IsForeignMessage());

    // A message of this process is not foreign.
    foreign.clear();
    PostMessage(window_, 2026, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !foreign.empty(); }));
    EXPECT_FALSE(foreign[0]);
}

TEST_F(WindowLinkTest, CopyDataHandsTheBytesAndReturnsTheResult) {
    std::vector<std::string> seen;
    Respond() = [&](HWindow, std::uint32_t message, WParam wParam,
                    LParam lParam) -> std::optional<LResult> {
        if (message != WM_COPYDATA) return std::nullopt;
        EXPECT_TRUE(IsForeignMessage());
        auto* copy = reinterpret_cast<const CopyDataStruct*>(lParam);
        seen.emplace_back(static_cast<const char*>(copy->bytes ? copy->bytes : ""), copy->size);
        return static_cast<LResult>(wParam + copy->data);
    };
    std::atomic<int> finished{0};
    LResult first = 0;
    LResult second = 0;
    bool firstOk = false;
    bool secondOk = false;
    std::thread peer([&] {
        RemoteWindow remote;
        ASSERT_TRUE(remote.Connect(kClass));
        const char text[] = "k\0e\0y\0";
        firstOk = remote.CopyData(2032, 0, text, 6, 5000, &first) == LinkAnswer::Taken;
        secondOk = remote.CopyData(2032, 5, nullptr, 0, 5000, &second) == LinkAnswer::Taken;
        finished = 1;
    });
    ASSERT_TRUE(PumpUntil([&] { return finished.load() == 1; }));
    peer.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(first, 2032);
    EXPECT_EQ(second, 2037);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::string("k\0e\0y\0", 6));
    EXPECT_EQ(seen[1], "");
}

TEST_F(WindowLinkTest, CopyDataTimesOutWhenTheOwnerDoesNotAnswerAndAfterTheWindowIsGone) {
    RemoteWindow remote;
    ASSERT_TRUE(remote.Connect(kClass));
    // Nothing pumps the owner's queue: the sender gives up.
    EXPECT_EQ(remote.CopyData(2032, 0, "ab", 2, 100), LinkAnswer::NoAnswer);
    EXPECT_FALSE(remote.IsConnected());

    std::atomic<bool> done{false};
    LinkAnswer answer = LinkAnswer::Taken;
    DestroyWindow(window_);
    std::thread peer([&] {
        RemoteWindow again;
        ASSERT_TRUE(again.Connect(kClass));
        answer = again.CopyData(2032, 0, "ab", 2, 5000);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    peer.join();
    EXPECT_EQ(answer, LinkAnswer::Gone);
}

// A post or raise that awaits its taking is answered when the owner's UI
// thread takes it, not when the frame reaches the owner's socket: a queue
// nobody pumps gives no answer. A message the link drops, or a window that
// is gone, answers at once that nothing took it.
TEST_F(WindowLinkTest, AWaitedPostOrRaiseIsAnsweredWhenTheUiThreadTakesIt) {
    ShowWindow(window_, SW_HIDE);
    {
        RemoteWindow remote;
        ASSERT_TRUE(remote.Connect(kClass));
        EXPECT_EQ(remote.PostAndWait(2044, 0, 0, 200), LinkAnswer::NoAnswer);
        EXPECT_FALSE(remote.IsConnected());
        ASSERT_TRUE(remote.Connect(kClass));
        EXPECT_EQ(remote.RaiseAndWait(200), LinkAnswer::NoAnswer);
    }
    // What came late is still carried out once the queue is pumped.
    ASSERT_TRUE(PumpUntil([&] { return Only({2044}).size() == 1 && IsWindowVisible(window_); }));
    ShowWindow(window_, SW_HIDE);

    std::atomic<bool> done{false};
    LinkAnswer raised = LinkAnswer::NoAnswer;
    LinkAnswer posted = LinkAnswer::NoAnswer;
    LinkAnswer dropped = LinkAnswer::NoAnswer;
    std::thread peer([&] {
        RemoteWindow remote;
        if (remote.Connect(kClass)) {
            raised = remote.RaiseAndWait(5000);
            posted = remote.PostAndWait(2045, 3, 4, 5000);
            dropped = remote.PostAndWait(WM_SETTEXT, 0, 0, 5000);
        }
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    peer.join();
    EXPECT_EQ(raised, LinkAnswer::Taken);
    EXPECT_EQ(posted, LinkAnswer::Taken);
    EXPECT_EQ(dropped, LinkAnswer::Gone);
    EXPECT_TRUE(IsWindowVisible(window_));
    ASSERT_TRUE(PumpUntil([] { return Only({2045}).size() == 1; }));
    EXPECT_EQ(Only({2045})[0].wParam, 3u);

    DestroyWindow(window_);
    done = false;
    LinkAnswer gone = LinkAnswer::Taken;
    std::thread late([&] {
        RemoteWindow remote;
        if (remote.Connect(kClass)) gone = remote.PostAndWait(2046, 0, 0, 5000);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    late.join();
    EXPECT_EQ(gone, LinkAnswer::Gone);
}

TEST_F(WindowLinkTest, FindingFollowsPublishingAndTheSocketFileGoesWithTheServer) {
    EXPECT_TRUE(FindRemoteWindow(kClass));
    EXPECT_FALSE(FindRemoteWindow(L"NoSuchForm"));
    std::string path = Korvane::platform::ToNativePath(WindowLinkServer::SocketPath(kClass));
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // A second window of the class is refused while the first answers.
    HWindow other = MakeWindow(0, 0, 10, 10);
    WindowLinkServer second;
    EXPECT_FALSE(second.Publish(other, kClass));

    server_.Close();
    EXPECT_NE(lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(FindRemoteWindow(kClass));

    // A socket file left by an ended program is replaced.
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
    EXPECT_FALSE(FindRemoteWindow(kClass));
    EXPECT_TRUE(second.Publish(other, kClass));
    EXPECT_TRUE(FindRemoteWindow(kClass));

    // Anything else under the name is left alone.
    second.Close();
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_FALSE(second.Publish(other, kClass));
}

void Interrupted(int) {}

// An owner that takes no connection (stopped, its queue of connections
// full): finding its window waits up to the time-out and says that the
// owner does not answer, also while signals interrupt the wait again and
// again; a name nobody listens under is no window at once. Such an owner
// still counts as alive: publishing over it leaves its socket alone.
TEST_F(WindowLinkTest, AnOwnerThatTakesNoConnectionIsNoAnswerAtTheTimeOut) {
    using Clock = std::chrono::steady_clock;
    const std::wstring name = L"StoppedForm";
    const std::string path = Korvane::platform::ToNativePath(WindowLinkServer::SocketPath(name));
    int listener = tomel_test::ListenWithoutAccepting(path);
    ASSERT_GE(listener, 0);
    tomel_test::FullLinkQueue queue(path);
    ASSERT_TRUE(queue.Full());

    struct sigaction interrupted {};
    interrupted.sa_handler = Interrupted;  // no SA_RESTART: calls end with EINTR
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGUSR2, &interrupted, &saved), 0);
    std::atomic<bool> done{false};
    LinkReach reach = LinkReach::Connected;
    Clock::duration took{};
    std::thread peer([&] {
        RemoteWindow remote;
        const auto start = Clock::now();
        reach = remote.Reach(name, 1000);
        took = Clock::now() - start;
        EXPECT_FALSE(remote.IsConnected());
        done = true;
    });
    const auto bound = Clock::now() + std::chrono::seconds(30);
    while (!done && Clock::now() < bound) {
        pthread_kill(peer.native_handle(), SIGUSR2);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool ended = done;
    // A sender still waiting is let go: the listener's end refuses it.
    close(listener);
    peer.join();
    sigaction(SIGUSR2, &saved, nullptr);
    ASSERT_TRUE(ended) << "the sender waited past its time-out";
    EXPECT_EQ(reach, LinkReach::NoAnswer);
    EXPECT_GE(took, std::chrono::milliseconds(1000));

    RemoteWindow none;
    EXPECT_EQ(none.Reach(L"NoSuchForm", 1000), LinkReach::NoWindow);
    EXPECT_EQ(none.Reach(kClass, 1000), LinkReach::Connected);

    unlink(path.c_str());
    listener = tomel_test::ListenWithoutAccepting(path);
    ASSERT_GE(listener, 0);
    tomel_test::FullLinkQueue again(path);
    ASSERT_TRUE(again.Full());
    WindowLinkServer other;
    EXPECT_FALSE(other.Publish(MakeWindow(0, 0, 10, 10), name));
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    close(listener);
}

TEST_F(WindowLinkTest, AGarbledFrameDropsOnlyItsOwnConnection) {
    std::thread peer([] {
        std::string path = Korvane::platform::ToNativePath(WindowLinkServer::SocketPath(kClass));
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        std::vector<unsigned char> junk(40, 0xEE);
        ASSERT_EQ(send(fd, junk.data(), junk.size(), MSG_NOSIGNAL), 40);
        // The owner closes this connection.
        char byte;
        EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
        close(fd);

        RemoteWindow good;
        ASSERT_TRUE(good.Connect(kClass));
        EXPECT_TRUE(good.Post(2044, 0, 0));
    });
    peer.join();
    ASSERT_TRUE(PumpUntil([] { return !Only({2044}).empty(); }));
}

TEST_F(WindowLinkTest, RaiseShowsTheOwnersWindow) {
    ShowWindow(window_, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(window_));
    RemoteWindow remote;
    ASSERT_TRUE(remote.Connect(kClass));
    ASSERT_TRUE(remote.Raise());
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window_); }));
}

}  // namespace
}  // namespace gui_test
