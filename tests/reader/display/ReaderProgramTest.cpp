// The reader program as the main program meets it: real processes under the
// test's X server (a second start handing its book over, or told that a
// stopped reader does not answer). This test takes the main program's place:
// it fills the hand-off block, starts `tomelreader`, publishes a main window
// that records what the reader sends, and reads the reading position from
// the database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Paths.h"
#include "base/TemplateFill.h"
#include "base/ZRDataShare.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/core/ProcessLock.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowLink.h"
#include "reader/ReaderTestWorld.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "shared/link/MCHandOver.h"
#include "shared/link/MCLinkNames.h"
#include "shared/link/MCSharedRing.h"
#include "support/CloseRequest.h"
#include "support/EngineProcesses.h"
#include "support/FullLinkQueue.h"
#include "support/LayoutMap.h"
#include "support/Programs.h"
#include "support/RealDisplay.h"
#include "support/ScreenBand.h"
#include "support/WindowSearch.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {
namespace {

using testing::U;
using testing::World;
using testsupport::PumpUntil;

const std::wstring kSite = L"fxutf";
const std::wstring kBook = L"2001";

// The main window's stand-in: it records the reader's messages.
class MainStandIn : public ZRWindowWnd {
public:
    std::wstring GetWindowClassName() const override { return L"MainStandIn"; }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message >= 2025 && message <= 2059) received.push_back({message, wParam, lParam});
        if (message == kMsgAskSyncFlags) {
            // The main program lets the reader send history changes.
            platform::RemoteWindow reader;
            if (reader.Connect(kReaderWindowClass)) reader.Post(kMsgSyncFlags, 0, 4);
        }
        return ZRWindowWnd::HandleMessage(message, wParam, lParam);
    }
    struct Message {
        std::uint32_t message;
        WParam wParam;
        LParam lParam;
    };
    bool Got(std::uint32_t message) const {
        for (const auto& m : received) {
            if (m.message == message) return true;
        }
        return false;
    }
    std::vector<Message> received;
};

MCReadRecord Position() {
    MCReadRecord record;
    MCBookDataBase::Instance().GetHistoryBook(kSite, kBook, record);
    return record;
}

class ReaderProgram : public testing::ReaderDisplay {
protected:
    void SetUp() override {
        ReaderDisplay::SetUp();
        if (!Started()) return;
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        // A signed-in user: history changes go to the sync queue and the
        // ring tells the main window.
        MCBookDataBase::Instance().SaveUser(L"u", L"key", L"uid", 0, 0, 0);
        main_ = new MainStandIn;
        main_->Create(nullptr, L"main", platform::WS_POPUP, 0, 0, 0, 10, 10);
        ASSERT_TRUE(link_.Publish(main_->GetHWND(), kMainWindowClass));
        ASSERT_TRUE(share_.Open());
        World().sites.ResetStats();
    }
    void TearDown() override {
        platform::RemoteWindow reader;
        if (reader.Connect(kReaderWindowClass)) reader.Post(platform::WM_CLOSE, 0, 0);
        if (child_.IsValid()) child_.Wait(10000);
        link_.Close();
        if (main_ && platform::IsWindow(main_->GetHWND()))
            platform::DestroyWindow(main_->GetHWND());
        delete main_;
        EndWindowSystem();
    }

    bool Start(const std::wstring& option, platform::ChildProcess* process) {
        return platform::StartProcess(platform::Utf8ToWide(TOMEL_BINARY_DIR "/bin/tomelreader"),
                                      {option}, process);
    }
    void HandOver(const std::wstring& chapter, std::uint8_t flag) {
        share_.Set({kSite, kBook, chapter, L"星河彼岸", L"林深", L"", L""}, flag);
    }
    bool Requested(const std::string& path) {
        for (const auto& line : World().sites.RequestLog()) {
            if (line.find(path) != std::string::npos) return true;
        }
        return false;
    }
    // Waits until the screen shows a page of a chapter's text other than
    // the pixels `before` (a digest of ScreenBand::Read, or empty): at least
    // `dark` dark pixels, the same in two reads half a second apart. The
    // reader turns no page by the arrow keys while a chapter still loads.
    // The digest shown, or empty when the screen never does.
    std::string WaitForChapterText(const std::string& before, long dark) {
        const testsupport::ScreenBand screen = WholeScreen();
        std::string last;
        const bool shown = PumpUntil(
            [&] {
                testsupport::Idle(500);
                const std::string now = screen.Read().digest;
                const bool steady = !now.empty() && now == last && now != before;
                last = now;
                lastDark_ = screen.CountDark();
                return steady && lastDark_ >= dark;
            },
            30000);
        return shown ? last : std::string();
    }
    long lastDark_ = -1;
    static testsupport::ScreenBand WholeScreen() {
        return {0, 0, platform::GetSystemMetrics(platform::SM_CXSCREEN),
                platform::GetSystemMetrics(platform::SM_CYSCREEN)};
    }
    void Screenshot(const std::string& name) {
        testsupport::Idle(800);
        const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
        testsupport::RunCommand("import -window root " + std::string(out ? out : "/tmp") + "/" +
                                name + ".png 2>/dev/null");
    }

    MainStandIn* main_ = nullptr;
    platform::WindowLinkServer link_;
    ZRDataShare share_;
    platform::ChildProcess child_;
};

TEST_F(ReaderProgram, OpensTheBookHandedOverReadsNavigatesAndKeepsItsPlace) {
    testing::WriteCachedChapter(kSite, kBook, L"1", L"<p>第一章的正文。</p>");
    HandOver(L"", 0);
    ASSERT_TRUE(Start(L"-readlist", &child_));
    // The contents: the book is asked for again at its site.
    ASSERT_TRUE(PumpUntil([&] { return Requested("/utf/b/2001.html"); }, 20000))
        << "ended " << child_.Wait(0) << " window "
        << platform::FindRemoteWindow(kReaderWindowClass)
        << ::testing::PrintToString(World().sites.RequestLog());
    ASSERT_TRUE(PumpUntil([&] { return main_->Got(2059) && main_->Got(2031); }, 10000));
    testsupport::Idle(2500);
    Screenshot("program-contents");

    // A second start hands a cached chapter to the running reader.
    HandOver(L"1", 0);
    platform::ChildProcess second;
    ASSERT_TRUE(Start(L"-read", &second));
    int code = 0;
    ASSERT_TRUE(second.Wait(10000, &code));
    EXPECT_EQ(code, 255);  // -1
    ASSERT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"1"; }, 15000));
    EXPECT_FALSE(Requested("/utf/c/2001/1.html"));
    Screenshot("program-chapter-cached");
    // The window with a chapter of one short line: the text of a whole
    // chapter darkens thousands of pixels more.
    const long oneLine = WholeScreen().CountDark();

    // A chapter that is not cached is downloaded from the site.
    std::filesystem::remove(U(ChapterTextPath(kSite, kBook, L"3")));
    HandOver(L"3", 0);
    platform::ChildProcess third;
    ASSERT_TRUE(Start(L"-read", &third));
    third.Wait(10000);
    ASSERT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"3"; }, 15000));
    ASSERT_TRUE(PumpUntil([&] { return IsCachedPageComplete(ChapterTextPath(kSite, kBook, L"3")); },
                          15000));
    EXPECT_TRUE(Requested("/utf/c/2001/3.html"));

    // Next and previous with the arrow keys on the chapter page, each once
    // the chapter's text shows.
    const std::string thirdShown = WaitForChapterText("", oneLine + 2000);
    ASSERT_FALSE(thirdShown.empty()) << "chapter 3 never showed: " << lastDark_ << " dark pixels, "
                                     << oneLine << " with one line";
    testsupport::Xdo("key Right");
    ASSERT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"4"; }, 15000));
    ASSERT_FALSE(WaitForChapterText(thirdShown, oneLine + 2000).empty())
        << "chapter 4 never showed: " << lastDark_ << " dark pixels, " << oneLine
        << " with one line";
    testsupport::Xdo("key Left");
    ASSERT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"3"; }, 15000));

    // The history change reached the main window through the ring: the
    // record identifier the book has now.
    MCSharedRing ring;
    MCBookRecord book;
    ASSERT_TRUE(MCBookDataBase::Instance().GetBook(kSite, kBook, book));
    EXPECT_TRUE(PumpUntil(
        [&] {
            if (!ring.IsOpen() && !ring.OpenForReading()) return false;
            for (const auto& m : main_->received) {
                std::wstring recordId;
                if (m.message == 2026 && ring.Read(m.lParam, &recordId) && recordId == book.ID)
                    return true;
            }
            return false;
        },
        10000));
    EXPECT_TRUE(main_->Got(2045));

    // Closing and starting again at the stored place.
    platform::RemoteWindow reader;
    ASSERT_TRUE(reader.Connect(kReaderWindowClass));
    reader.Post(platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(child_.Wait(15000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(PumpUntil([&] { return main_->Got(2029); }, 5000));
    EXPECT_EQ(Position().ReadChapterID, L"3");
    HandOver(L"1", 1);  // flag set: the stored place wins over slot 2
    platform::ChildProcess again;
    ASSERT_TRUE(Start(L"-read", &again));
    child_ = std::move(again);
    testsupport::Idle(4000);
    EXPECT_EQ(Position().ReadChapterID, L"3");
    Screenshot("program-reopened");
}

TEST_F(ReaderProgram, WithoutAnOptionItEndsAtOnce) {
    platform::ChildProcess plain;
    ASSERT_TRUE(Start(L"-other", &plain));
    int code = 0;
    ASSERT_TRUE(plain.Wait(10000, &code));
    EXPECT_EQ(code, 255);
    EXPECT_FALSE(platform::FindRemoteWindow(kReaderWindowClass));
}

// A reader started while the running one holds its lock without a window
// (it is closing) waits for it to end and opens the book.
TEST_F(ReaderProgram, AStartWhileTheRunningReaderClosesWaitsAndOpens) {
    platform::SingleInstance closing;
    ASSERT_TRUE(closing.Acquire(kReaderInstanceName));
    HandOver(L"", 0);
    ASSERT_TRUE(Start(L"-readlist", &child_));
    int code = 0;
    EXPECT_FALSE(child_.Wait(1000, &code)) << "ended with " << code;
    closing.Release();
    EXPECT_TRUE(PumpUntil([&] { return platform::FindRemoteWindow(kReaderWindowClass); }, 30000))
        << "ended " << child_.Wait(0);
}

// A running reader that is stopped (SIGSTOP) keeps its socket listening, so
// a second start's message reaches it; the book counts as handed over only
// when the reader's UI thread takes it. So the second start says within a
// few seconds that the running reader does not answer, on standard error
// and in the message box, and ends with the status of a start not handed
// over (a start that was ends with -1). Once the reader's queue of
// connections is full, a start is not even accepted: it says the same
// within the same few seconds, never waiting for ever. Continued, the
// reader carries out what came meanwhile and takes the next book as before.
TEST_F(ReaderProgram, AStartWhileTheRunningReaderIsStoppedSaysItDoesNotAnswer) {
    testing::WriteCachedChapter(kSite, kBook, L"1", L"<p>第一章的正文。</p>");
    HandOver(L"", 0);
    ASSERT_TRUE(Start(L"-readlist", &child_));
    ASSERT_TRUE(PumpUntil([&] { return main_->Got(2059) && main_->Got(2031); }, 30000))
        << "ended " << child_.Wait(0);

    ASSERT_EQ(kill(child_.Id(), SIGSTOP), 0);
    struct Continue {
        pid_t pid;
        ~Continue() { kill(pid, SIGCONT); }
    } resume{child_.Id()};
    const std::filesystem::path errors =
        std::filesystem::path(std::getenv("TOMEL_DATA_DIR")) / "stopped-reader.txt";
    HandOver(L"1", 0);
    tomel_test::SpawnedProgram second(TOMEL_BINARY_DIR "/bin/tomelreader", {"-read"}, errors);
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(tomel_test::AnswerMessageBox(true, 60, {}, second.Id())) << second.Report(errors);
    EXPECT_EQ(second.Wait(20), kHandOverFailedStatus);
    EXPECT_NE(tomel_test::ReadFile(errors).find("没有回应"), std::string::npos)
        << tomel_test::ReadFile(errors);

    tomel_test::FullLinkQueue queue(
        platform::ToNativePath(platform::WindowLinkServer::SocketPath(kReaderWindowClass)));
    ASSERT_TRUE(queue.Full());
    tomel_test::SpawnedProgram unaccepted(TOMEL_BINARY_DIR "/bin/tomelreader", {"-read"}, errors);
    ASSERT_TRUE(unaccepted.Started());
    EXPECT_TRUE(tomel_test::AnswerMessageBox(true, 60, {}, unaccepted.Id()))
        << unaccepted.Report(errors);
    EXPECT_EQ(unaccepted.Wait(20), kHandOverFailedStatus) << unaccepted.Report(errors);
    EXPECT_NE(tomel_test::ReadFile(errors).find("没有回应"), std::string::npos)
        << tomel_test::ReadFile(errors);
    queue.Release();

    ASSERT_EQ(kill(child_.Id(), SIGCONT), 0);
    ASSERT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"1"; }, 15000));
    std::filesystem::remove(U(ChapterTextPath(kSite, kBook, L"3")));
    HandOver(L"3", 0);
    tomel_test::SpawnedProgram third(TOMEL_BINARY_DIR "/bin/tomelreader", {"-read"}, errors);
    int code = -1000;
    ASSERT_TRUE(PumpUntil(
        [&] {
            code = third.Wait(0);
            return code != -1000;
        },
        20000));
    EXPECT_EQ(code, 255) << tomel_test::ReadFile(errors);  // -1: taken
    EXPECT_EQ(tomel_test::ReadFile(errors).find("没有回应"), std::string::npos)
        << tomel_test::ReadFile(errors);
    EXPECT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"3"; }, 15000));
}

// The reader's file chooser (of "-localread") on the screen, by its X window;
// empty while it does not show.
std::string ShownFileChooser(pid_t reader) {
    return testsupport::FirstWindow("--all --onlyvisible --pid " + std::to_string(reader) +
                                    " --name '^打开本地小说'");
}

// The exit status of a second start, the test's own loop served meanwhile
// (the reader talks to the main window's stand-in); -1000 while it runs.
int StatusOf(tomel_test::SpawnedProgram& start, int ms) {
    int code = -1000;
    PumpUntil(
        [&] {
            code = start.Wait(0);
            return code != -1000;
        },
        ms);
    return code;
}

// The running reader shows its file chooser: it still serves its messages.
// A second start with a book is taken (-1) and the book opens beneath the
// chooser; one asking for a local file again is taken and brings the reader
// up, the one chooser staying. Cancelled then, the chooser leaves the reader
// with the book.
TEST_F(ReaderProgram, StartsWhileTheFileChooserShowsAreTaken) {
    testing::WriteCachedChapter(kSite, kBook, L"1", L"<p>第一章的正文。</p>");
    ASSERT_TRUE(Start(L"-localread", &child_));
    std::string chooser;
    ASSERT_TRUE(
        PumpUntil([&] { return !(chooser = ShownFileChooser(child_.Id())).empty(); }, 60000))
        << "ended " << child_.Wait(0);
    const std::filesystem::path errors =
        std::filesystem::path(std::getenv("TOMEL_DATA_DIR")) / "under-chooser.txt";

    HandOver(L"1", 0);
    tomel_test::SpawnedProgram book(TOMEL_BINARY_DIR "/bin/tomelreader", {"-read"}, errors);
    ASSERT_TRUE(book.Started());
    EXPECT_EQ(StatusOf(book, 30000), 255) << book.Report(errors);  // -1: taken
    EXPECT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"1"; }, 15000));

    tomel_test::SpawnedProgram local(TOMEL_BINARY_DIR "/bin/tomelreader", {"-localread"}, errors);
    ASSERT_TRUE(local.Started());
    EXPECT_EQ(StatusOf(local, 30000), 255) << local.Report(errors);
    EXPECT_EQ(ShownFileChooser(child_.Id()), chooser);

    ASSERT_TRUE(testsupport::RequestClose(chooser));
    ASSERT_TRUE(PumpUntil([&] { return ShownFileChooser(child_.Id()).empty(); }, 15000));
    // The reader stays with the book: it would end at once if it closed.
    int code = 0;
    EXPECT_FALSE(PumpUntil([&] { return child_.Wait(0, &code); }, 3000))
        << "the reader ended with " << code;
    EXPECT_TRUE(platform::FindRemoteWindow(kReaderWindowClass));
}

// A close through the window link is served under the chooser: the reader
// closes, its chooser with it, and ends cleanly.
TEST_F(ReaderProgram, ACloseWhileTheFileChooserShowsEndsTheReader) {
    ASSERT_TRUE(Start(L"-localread", &child_));
    ASSERT_TRUE(PumpUntil([&] { return !ShownFileChooser(child_.Id()).empty(); }, 60000))
        << "ended " << child_.Wait(0);
    platform::RemoteWindow reader;
    ASSERT_TRUE(reader.Connect(kReaderWindowClass));
    ASSERT_TRUE(reader.Post(platform::WM_CLOSE, 0, 0));
    int code = -1;
    EXPECT_TRUE(PumpUntil([&] { return child_.Wait(0, &code); }, 20000)) << "still running";
    EXPECT_EQ(code, 0);
}

// Without a display the reader says so, as the main program does.
TEST_F(ReaderProgram, WithoutADisplayItSaysSo) {
    HandOver(L"", 0);
    const std::string command =
        "DISPLAY=:65000 GDK_BACKEND=x11 '" TOMEL_BINARY_DIR "/bin/tomelreader' -read 2>&1";
    std::string said;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
        status = pclose(pipe);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    EXPECT_NE(said.find("无法连接到图形显示"), std::string::npos) << said;
}

// A single-instance lock that cannot be used (a folder where its file
// belongs) does not end the reader: it opens the book as the only copy.
TEST_F(ReaderProgram, AnUnusableInstanceLockStillOpensTheReader) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::filesystem::path lock =
        std::filesystem::path(runtime) / "qelvo" / "qelvo@TomelReader.lock";
    // A reader that ran before leaves its lock file behind when it ends.
    std::filesystem::remove(lock);
    ASSERT_FALSE(std::filesystem::exists(lock));
    std::filesystem::create_directories(lock);
    HandOver(L"", 0);
    ASSERT_TRUE(Start(L"-readlist", &child_));
    const bool shown =
        PumpUntil([&] { return platform::FindRemoteWindow(kReaderWindowClass); }, 20000);
    std::filesystem::remove(lock);
    ASSERT_TRUE(shown) << "ended " << child_.Wait(0);
    EXPECT_TRUE(PumpUntil([&] { return Requested("/utf/b/2001.html"); }, 20000));
}

// The reader's page engine ends, as a fault of its graphics driver ends it
// (here its page process is killed): the chapter comes back at its place and
// reads on. Ended again as soon as it is back, the error page shows, and the
// toolbar's 刷新 opens the chapter again.
class ReaderProgramEngineEnd : public ReaderProgram {
protected:
    static constexpr int kWidth = 1000, kHeight = 700;

    void SetUp() override {
        // Where the toolbar's 刷新 is, from the layout (on the offscreen
        // window system, before the test's own starts).
        const auto layout = testsupport::LayoutMap::Build(
            TOMEL_SOURCE_DIR "/resources/layouts/reader.xml", "TomelReader", kWidth, kHeight);
        ASSERT_TRUE(layout);
        const auto refresh = layout->Find(L"refresh");
        ASSERT_TRUE(refresh);
        refresh_ = {(refresh->left + refresh->right) / 2, (refresh->top + refresh->bottom) / 2};
        ReaderProgram::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The window where the test looks: the top left corner of the screen.
        const std::wstring ini = GetSettingsIniPath();
        platform::IniWriteString(ini, L"WindowExReader", L"Left", L"0");
        platform::IniWriteString(ini, L"WindowExReader", L"Top", L"0");
        platform::IniWriteString(ini, L"WindowExReader", L"Right", std::to_wstring(kWidth));
        platform::IniWriteString(ini, L"WindowExReader", L"Bottom", std::to_wstring(kHeight));
        platform::IniWriteString(ini, L"WindowExReader", L"FullScrren", L"0");
        // The first chapter, long enough to scroll, stored as read down to
        // 600 pixels; the second a short one.
        std::wstring text;
        for (int i = 0; i < 150; ++i) text += L"<p>第一章 第" + std::to_wstring(i) + L"段。</p>";
        testing::WriteCachedChapter(kSite, kBook, L"1", text);
        testing::WriteCachedChapter(kSite, kBook, L"2", L"<p>第二章的正文。</p>");
        ASSERT_TRUE(MCBookDataBase::Instance().SaveReadPosition(L"", kBook, L"key", kSite, 1, L"1",
                                                                L"第一章", 600));
        HandOver(L"1", 1);  // continue reading: the stored place
        ASSERT_TRUE(Start(L"-read", &child_));
    }

    // Waits until the band shows the same text twice, half a second apart,
    // and keeps those pixels in the data folder's file `name`; its path, or
    // empty when the band never does.
    // When it never does, `seen_` says what the band showed meanwhile.
    std::string SteadyText(const testsupport::ScreenBand& band, const std::string& name) {
        const std::string kept = U(GetDataFolder()) + "/" + name + ".png";
        std::string last;
        int reads = 0, withText = 0, changes = 0;
        const bool steady = PumpUntil(
            [&] {
                testsupport::Idle(500);
                const testsupport::ScreenBand::Pixels now = band.Read(kept);
                ++reads;
                if (now.HasText()) ++withText;
                if (now.HasText() && !last.empty() && now.digest != last) ++changes;
                const bool same = now.HasText() && now.digest == last;
                last = now.HasText() ? now.digest : std::string();
                return same;
            },
            30000);
        seen_ = "band \"" + name + "\": " + std::to_string(reads) + " reads, " +
                std::to_string(withText) + " with text, " + std::to_string(changes) +
                " changes of its text";
        return steady ? kept : std::string();
    }
    std::string seen_;
    // A page process of the reader other than those given runs.
    bool NewEngineRuns(const std::vector<pid_t>& ended) {
        for (pid_t pid : testsupport::WebProcessesOf(child_.Id())) {
            if (std::find(ended.begin(), ended.end(), pid) == ended.end()) return true;
        }
        return false;
    }
    std::vector<pid_t> EndEngine() {
        std::vector<pid_t> ended;
        PumpUntil(
            [&] { return !(ended = testsupport::SettledWebProcessesOf(child_.Id())).empty(); },
            30000);
        EXPECT_GT(testsupport::KillProcesses(ended), 0) << "no page process";
        return ended;
    }

    platform::Point refresh_;
    // A band inside the chapter's text, and the window's whole page area.
    const testsupport::ScreenBand text_{240, 300, 520, 300};
    const testsupport::ScreenBand page_{0, 100, kWidth, kHeight - 100};
};

TEST_F(ReaderProgramEngineEnd, TheChapterComesBackAtItsPlaceAndReadsOn) {
    ASSERT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"1"; }, 20000));
    const std::string atPlace = SteadyText(text_, "at-place");
    ASSERT_FALSE(atPlace.empty()) << seen_ << "; ended " << child_.Wait(0);
    Screenshot("engine-before");

    const std::vector<pid_t> ended = EndEngine();
    // A new page process shows the same text: the chapter at its place.
    ASSERT_TRUE(PumpUntil([&] { return NewEngineRuns(ended); }, 30000))
        << "ended " << child_.Wait(0);
    EXPECT_TRUE(PumpUntil([&] { return text_.Shows(atPlace); }, 30000));
    Screenshot("engine-back");

    // The page reads on: the next chapter shows.
    const std::string first = SteadyText(page_, "first");
    ASSERT_FALSE(first.empty()) << seen_;
    testsupport::Xdo("key Right");
    EXPECT_TRUE(PumpUntil([&] { return Position().ReadChapterID == L"2"; }, 15000));
    EXPECT_TRUE(PumpUntil([&] { return !page_.Shows(first) && page_.Read().HasText(); }, 30000));
}

TEST_F(ReaderProgramEngineEnd, EndedAgainSoonTheErrorPageShowsAndRefreshOpensTheChapter) {
    const std::string atPlace = SteadyText(text_, "at-place");
    ASSERT_FALSE(atPlace.empty()) << seen_ << "; ended " << child_.Wait(0);
    const std::vector<pid_t> first = EndEngine();
    // The chapter comes back, and its engine ends again at once.
    ASSERT_TRUE(PumpUntil([&] { return NewEngineRuns(first) && text_.Shows(atPlace); }, 30000))
        << "ended " << child_.Wait(0);
    EndEngine();
    // The error page's heading, in its red.
    ASSERT_TRUE(PumpUntil([&] { return page_.CountColour("#C0392B") > 40; }, 30000))
        << "ended " << child_.Wait(0);
    Screenshot("engine-error-page");

    // 刷新 on the toolbar: the chapter is fetched from its site and shows.
    testsupport::Xdo(testsupport::At(refresh_.x, refresh_.y) + " click 1");
    EXPECT_TRUE(PumpUntil([&] { return Requested("/utf/c/2001/1.html"); }, 20000));
    EXPECT_TRUE(PumpUntil(
        [&] { return page_.CountColour("#C0392B") == 0 && text_.Read().HasText(); }, 30000));
    Screenshot("engine-refreshed");
}

}  // namespace
}  // namespace Korvane
