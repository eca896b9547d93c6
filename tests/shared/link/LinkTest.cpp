// The link with the reader: the ring's slots and bounds, the byte layout as
// another program reads it, message 2026 from the reader and from this
// process, and a program in the reader's place talking to a main window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/ZRDataShare.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Process.h"
#include "platform/core/ProcessLock.h"
#include "platform/core/SharedMemory.h"
#include "platform/core/TestTempDir.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "shared/link/MCHandOver.h"
#include "shared/link/MCLink.h"
#include "support/FullLinkQueue.h"

namespace Korvane {
namespace {

using platform::LParam;
using platform::LResult;
using platform::WParam;

// Writes raw units into the ring as a careless or hostile writer would.
void FillRingRaw(std::size_t unitOffset, const std::u16string& units) {
    platform::SharedMemory block;
    ASSERT_TRUE(block.Create(kRingName, MCSharedRing::kBytes));
    for (std::size_t i = 0; i < units.size(); ++i) {
        block.Data()[(unitOffset + i) * 2] = static_cast<unsigned char>(units[i] & 0xFF);
        block.Data()[(unitOffset + i) * 2 + 1] = static_cast<unsigned char>(units[i] >> 8);
    }
}

std::string RunPython(const std::string& folder, const std::string& script,
                      const std::string& argument) {
    const std::string file = folder + "/check.py";
    std::ofstream(file) << script;
    std::string output;
    if (FILE* pipe = popen(("python3 '" + file + "' '" + argument + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    return output;
}

TEST(SharedRingTest, SlotsAdvanceAndWrapAfterTheLastOne) {
    testing::TestTempDir dir;
    MCSharedRing writer;
    std::vector<std::intptr_t> offsets;
    for (int i = 0; i < 17; ++i) offsets.push_back(writer.Write(L"id" + std::to_wstring(i)));
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 128);
    EXPECT_EQ(offsets[15], 1920);
    EXPECT_EQ(offsets[16], 0);

    MCSharedRing reader;
    std::wstring text;
    ASSERT_TRUE(reader.Read(1920, &text));
    EXPECT_EQ(text, L"id15");
    ASSERT_TRUE(reader.Read(0, &text));
    EXPECT_EQ(text, L"id16");  // the 17th overwrote the first
}

TEST(SharedRingTest, TextsAreCutToTheirSlot) {
    testing::TestTempDir dir;
    MCSharedRing writer;
    MCSharedRing reader;
    struct Case {
        std::wstring written;
        std::wstring read;
    };
    const std::wstring pairAtCut = std::wstring(126, L'a') + L"\U0001F4D6";
    const Case cases[] = {
        {L"", L""},
        {std::wstring(200, L'\u4E66'), std::wstring(127, L'\u4E66')},
        {std::wstring(127, L'x'), std::wstring(127, L'x')},
        // 126 units and a pair: the pair would end past unit 127, so it goes.
        {pairAtCut, std::wstring(126, L'a')},
        {L"\U0001F4D6 ok", L"\U0001F4D6 ok"},
    };
    for (const Case& c : cases) {
        std::intptr_t offset = writer.Write(c.written);
        std::wstring text;
        ASSERT_TRUE(reader.Read(offset, &text));
        EXPECT_EQ(text, c.read) << platform::WideToUtf8(c.written);
    }
}

TEST(SharedRingTest, OnlySlotBoundariesInsideTheRingAreRead) {
    testing::TestTempDir dir;
    MCSharedRing reader;
    std::wstring text = L"left";
    EXPECT_FALSE(reader.Read(0, &text));  // no ring yet
    EXPECT_TRUE(text.empty());

    MCSharedRing writer;
    writer.Write(L"first");
    for (std::intptr_t bad : {std::intptr_t{-128}, std::intptr_t{-1}, std::intptr_t{1},
                              std::intptr_t{64}, std::intptr_t{127}, std::intptr_t{1921},
                              std::intptr_t{2048}, std::intptr_t{2176}, std::intptr_t{1} << 40}) {
        EXPECT_FALSE(reader.Read(bad, &text)) << bad;
        EXPECT_TRUE(text.empty());
    }
    EXPECT_TRUE(reader.Read(0, &text));
    EXPECT_EQ(text, L"first");
}

TEST(SharedRingTest, ASlotWithoutTerminatorIsReadToItsEndOnly) {
    testing::TestTempDir dir;
    // Slot 15 (the last) full to the end of the block, slot 1 full and slot
    // 2 following it with other text.
    FillRingRaw(1920, std::u16string(128, u'z'));
    FillRingRaw(128, std::u16string(128, u'y') + u"NEXT");
    MCSharedRing reader;
    std::wstring text;
    ASSERT_TRUE(reader.Read(1920, &text));
    EXPECT_EQ(text, std::wstring(128, L'z'));
    ASSERT_TRUE(reader.Read(128, &text));
    EXPECT_EQ(text, std::wstring(128, L'y'));
}

TEST(SharedRingTest, ByteLayoutAsAnotherProgramReadsIt) {
    testing::TestTempDir dir;
    MCSharedRing writer;
    writer.Write(L"ab");
    writer.Write(L"\u4E2D\U0001F4D6");
    writer.Write(std::wstring(130, L'q'));
    const char script[] = R"(
import mmap, sys
with open(sys.argv[1], 'rb') as f:
    m = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    print(len(m))
    for slot in range(3):
        raw = m[slot * 256:(slot + 1) * 256]
        units = [raw[i:i + 2] for i in range(0, 256, 2)]
        n = units.index(b'\0\0')
        print(slot, n, b''.join(units[:n]).decode('utf-16-le').encode('unicode_escape').decode('ascii'))
)";
    std::string out = RunPython(dir.Path().string(), script,
                                (dir.Path() / "runtime/qelvo/TomelSharedMemory").string());
    EXPECT_EQ(out, "4096\n0 2 ab\n1 3 \\u4e2d\\U0001f4d6\n2 127 " + std::string(127, 'q') + "\n");
}

TEST(HistorySyncTextTest, MessagesNameRingSlots) {
    testing::TestTempDir dir;
    MCSharedRing writer;
    MCSharedRing ring;
    std::wstring id = L"old";
    EXPECT_FALSE(TakeHistorySyncText(0, ring, &id));  // ring not made yet
    EXPECT_EQ(id, L"");
    writer.Write(L"rec-0");

    EXPECT_TRUE(TakeHistorySyncText(0, ring, &id));
    EXPECT_EQ(id, L"rec-0");
    for (LParam offset : {LParam{5}, LParam{2048}, LParam{4096}, LParam{999999}, LParam{-128}}) {
        EXPECT_FALSE(TakeHistorySyncText(offset, ring, &id)) << offset;
    }
}

TEST(CopyDataTextTest, TakesExactlyTheUnitsGiven) {
    const char bytes[] = "k\0e\0y\0\0\0z";
    struct Case {
        std::uint32_t size;
        const void* data;
        std::wstring text;
    };
    const Case cases[] = {
        {6, bytes, L"key"},
        {8, bytes, std::wstring(L"key") + L'\0'},  // a NUL inside is a unit like any other
        {7, bytes, L"key"},                        // an odd last byte is no unit
        {1, bytes, L""},
        {0, bytes, L""},
        {4, nullptr, L""},
    };
    for (const Case& c : cases) {
        platform::CopyDataStruct copy;
        copy.size = c.size;
        copy.bytes = c.data;
        EXPECT_EQ(TextOfCopyData(reinterpret_cast<LParam>(&copy)), c.text) << c.size;
    }
    EXPECT_EQ(TextOfCopyData(0), L"");
}

// A main window of this process and the reader's stand-in in a child.
class ReaderPeerTest : public ::testing::Test {
protected:
    struct Heard {
        std::uint32_t message;
        WParam wParam;
        std::wstring text;
        bool taken;
    };
    static std::vector<Heard>& Log() {
        static std::vector<Heard> log;
        return log;
    }
    static MCSharedRing& Ring() {
        static MCSharedRing ring;
        return ring;
    }
    // How long the window takes over a copy: a slow running copy.
    static int& CopyDelayMs() {
        static int delay = 0;
        return delay;
    }
    static LResult Proc(platform::HWindow window, std::uint32_t message, WParam wParam,
                        LParam lParam) {
        if (message == kMsgHistorySyncState) {
            std::wstring id;
            bool taken = TakeHistorySyncText(lParam, Ring(), &id);
            Log().push_back({message, wParam, id, taken});
            return 0;
        }
        if (message == platform::WM_COPYDATA) {
            Log().push_back({message, wParam, TextOfCopyData(lParam), true});
            std::this_thread::sleep_for(std::chrono::milliseconds(CopyDelayMs()));
            return 1;
        }
        if (message == kMsgReloadShelf) {
            Log().push_back({message, wParam, std::to_wstring(lParam), true});
            return 0;
        }
        return platform::DefWindowProc(window, message, wParam, lParam);
    }

    void SetUp() override {
        Log().clear();
        Ring().Close();
        CopyDelayMs() = 0;
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
        platform::WindowClassInfo info;
        info.name = kMainWindowClass;
        info.proc = Proc;
        platform::RegisterWindowClass(info);
        window_ =
            platform::CreateWindowEx(0, kMainWindowClass, L"", 0, 0, 0, 10, 10, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(server_.Publish(window_, kMainWindowClass));
    }
    void TearDown() override {
        server_.Close();
        Ring().Close();
        platform::ShutdownWindowSystem();
        platform::UnregisterWindowClass(kMainWindowClass);
    }

    // Runs the peer with the arguments while this thread serves the window;
    // returns its exit code.
    int RunPeer(const std::vector<std::wstring>& arguments) {
        platform::ChildProcess child;
        EXPECT_TRUE(
            platform::StartProcess(platform::Utf8ToWide(TOMEL_LINK_PEER), arguments, &child));
        int code = -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!child.Wait(2, &code)) {
            Pump();
            if (std::chrono::steady_clock::now() > deadline) return -1;
        }
        return code;
    }
    static void Pump() {
        platform::Msg msg;
        while (platform::PeekMessage(&msg, true)) platform::DispatchMessage(msg);
    }
    // Serves the window until n messages were heard or two seconds pass.
    static void PumpFor(std::size_t n) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (Log().size() < n && std::chrono::steady_clock::now() < deadline) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    struct SecondStart {
        MCHandOver outcome = MCHandOver::Handed;
        std::chrono::steady_clock::duration took{};
        bool held = true;
    };
    // A second start handing a keyword over while another copy holds the
    // lock, on a thread of its own; this thread serves the window meanwhile
    // (or not) for up to 60 s, then `letGo` frees a start still waiting.
    SecondStart RunSecondStart(bool serve, const std::function<void()>& letGo = {}) {
        using Clock = std::chrono::steady_clock;
        platform::SingleInstance running;
        EXPECT_TRUE(running.Acquire(kMainInstanceName));
        platform::SingleInstance second;
        SecondStart result;
        std::atomic<bool> done{false};
        const auto started = Clock::now();
        std::thread start([&] {
            result.outcome = HandOverOrTakeLock(
                second, kMainInstanceName, [] { return HandSearchToRunningCopy(L"\u5173"); },
                40000);
            result.took = Clock::now() - started;
            done = true;
        });
        while (!done && Clock::now() - started < std::chrono::seconds(60)) {
            if (serve) Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(serve ? 1 : 50));
        }
        if (letGo) letGo();
        start.join();
        result.held = second.Held();
        return result;
    }

    testing::TestTempDir dir_;
    platform::WindowLinkServer server_;
    platform::HWindow window_ = nullptr;
};

TEST_F(ReaderPeerTest, HistoryIdsArriveThroughTheRingAndBadOffsetsAreDropped) {
    // Each peer run writes a fresh ring from offset 0, so each message is
    // taken before the next run.
    ASSERT_EQ(RunPeer({L"history", L"0", L"rec-\u4E66-1"}), 0);
    PumpFor(1);
    ASSERT_EQ(RunPeer({L"history", L"2", std::wstring(200, L'r')}), 0);
    PumpFor(2);
    // Offsets the reader never sends: inside a slot, past the ring, negative,
    // and a number that looks like a ticket.
    for (const wchar_t* bad : {L"1", L"1921", L"2048", L"4096", L"-128"}) {
        ASSERT_EQ(RunPeer({L"post", L"2026", L"1", bad}), 0);
    }
    ASSERT_EQ(RunPeer({L"post", L"2044", L"0", L"77"}), 0);
    PumpFor(8);
    ASSERT_EQ(Log().size(), 8u);
    EXPECT_EQ(Log()[0].wParam, 0u);
    EXPECT_TRUE(Log()[0].taken);
    EXPECT_EQ(Log()[0].text, L"rec-\u4E66-1");
    EXPECT_EQ(Log()[1].wParam, 2u);
    EXPECT_EQ(Log()[1].text, std::wstring(127, L'r'));
    for (std::size_t i = 2; i < 7; ++i) {
        EXPECT_FALSE(Log()[i].taken) << i;
        EXPECT_TRUE(Log()[i].text.empty());
    }
    EXPECT_EQ(Log()[7].message, kMsgReloadShelf);
    EXPECT_EQ(Log()[7].text, L"77");
}

TEST_F(ReaderPeerTest, ASearchKeywordArrivesAsItsExactUnits) {
    const std::wstring keyword = L"\u5173\u952E\u8BCD \U0001F4D6 \"a\\b\"";
    ASSERT_EQ(RunPeer({L"search", keyword}), 0);
    PumpFor(1);
    ASSERT_EQ(RunPeer({L"search", L""}), 0);  // raises only
    PumpFor(2);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, platform::WM_COPYDATA);
    EXPECT_EQ(Log()[0].wParam, kCopySearchKeyword);
    EXPECT_EQ(Log()[0].text, keyword);

    server_.Close();
    EXPECT_EQ(RunPeer({L"search", L"x"}), 1);  // nobody answers
}

// A second start while the running copy holds its lock without a window:
// one that is still starting gets the keyword once its window is there.
// (One that ends lets the second take the lock: the programs' tests.)
TEST_F(ReaderPeerTest, ASecondStartWaitsForTheWindowOfACopyStillStarting) {
    server_.Close();
    platform::SingleInstance running;
    ASSERT_TRUE(running.Acquire(kMainInstanceName));
    platform::SingleInstance second;
    std::atomic<bool> done{false};
    MCHandOver outcome = MCHandOver::NoAnswer;
    std::thread start([&] {
        outcome = HandOverOrTakeLock(
            second, kMainInstanceName, [] { return HandSearchToRunningCopy(L"\u5173"); }, 60000);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());
    ASSERT_TRUE(server_.Publish(window_, kMainWindowClass));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    start.join();
    EXPECT_EQ(outcome, MCHandOver::Handed);
    EXPECT_FALSE(second.Held());
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].text, L"\u5173");
}

// A copy whose window is there but whose UI thread does not take the start
// (stopped, stuck): the frame reaches its socket, yet the start is not
// taken over. The wait ends once the answer is overdue, not when the
// lock's wait ends, and the keyword is never sent.
TEST_F(ReaderPeerTest, AWindowThatDoesNotTakeTheStartEndsTheWaitWithNoAnswer) {
    platform::SingleInstance running;
    ASSERT_TRUE(running.Acquire(kMainInstanceName));
    platform::SingleInstance second;
    const auto started = std::chrono::steady_clock::now();
    // This thread serves the window and does not pump meanwhile.
    const MCHandOver outcome = HandOverOrTakeLock(
        second, kMainInstanceName, [] { return HandSearchToRunningCopy(L"\u5173"); }, 120000);
    EXPECT_EQ(outcome, MCHandOver::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_FALSE(second.Held());
    PumpFor(1);
    EXPECT_TRUE(Log().empty());
}

// A copy whose window takes the raise but is slow over the keyword: the
// copy's time-out is no answer; the start does not go again (the copy
// would get the raise and the keyword twice) and ends within the try's
// time.
TEST_F(ReaderPeerTest, AKeywordTheWindowDoesNotTakeInTimeIsNoAnswerAndNotSentAgain) {
    CopyDelayMs() = kHandOverAnswerMs + 1500;
    const SecondStart start = RunSecondStart(true);
    PumpFor(2);
    EXPECT_EQ(start.outcome, MCHandOver::NoAnswer);
    EXPECT_LT(start.took, std::chrono::seconds(20));
    EXPECT_FALSE(start.held);
    EXPECT_EQ(Log().size(), 1u);
}

// A copy that takes no connection (stopped, its queue of connections
// full): the start ends with no answer within the try's time; it does not
// take it for a missing window and try again until the lock's wait ends.
TEST_F(ReaderPeerTest, ACopyThatTakesNoConnectionIsNoAnswer) {
    server_.Close();
    const std::string path =
        platform::ToNativePath(platform::WindowLinkServer::SocketPath(kMainWindowClass));
    const int listener = tomel_test::ListenWithoutAccepting(path);
    ASSERT_GE(listener, 0);
    tomel_test::FullLinkQueue queue(path);
    ASSERT_TRUE(queue.Full());
    const SecondStart start = RunSecondStart(false, [listener] { close(listener); });
    EXPECT_EQ(start.outcome, MCHandOver::NoAnswer);
    EXPECT_LT(start.took, std::chrono::seconds(20));
    EXPECT_FALSE(start.held);
}

TEST_F(ReaderPeerTest, TheHandOffBlockReachesTheReaderAtItsBounds) {
    ZRDataShare share;
    ASSERT_TRUE(share.Open());
    ZRDataShare::Texts texts{L"site",       std::wstring(254, L'1'),
                             L"",           std::wstring(300, L'\u4E66'),
                             L"\U0001F4D6", std::wstring(253, L'a') + L"\U0001F4D6",
                             L"z"};
    ASSERT_TRUE(share.Set(texts, 1));
    std::string out;
    if (FILE* pipe = popen((std::string("'") + TOMEL_LINK_PEER + "' handoff").c_str(), "r")) {
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    const std::string expected = "site\n" + std::string(254, '1') + "\n\n" +
                                 platform::WideToUtf8(std::wstring(254, L'\u4E66')) + "\n" +
                                 platform::WideToUtf8(L"\U0001F4D6") + "\n" +
                                 std::string(253, 'a') + "\nz\nflag 1\n";
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace Korvane
