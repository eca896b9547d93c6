// A new user's journey through both programs, as real processes on the
// test's own X server: the fixture novel sites and the stand-in service run
// beside "tomel", which starts on an empty data folder; every step is driven
// with xdotool at the places the layout files give and leaves a screenshot in
// the artefacts folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Desktop.h"
#include "e2e/LayoutMap.h"
#include "support/Programs.h"

namespace Korvane::e2e {
namespace {

namespace fs = std::filesystem;
using tomel_test::SpawnedProgram;
using tomel_test::StandinProcess;

const std::string kMainTitle = "Vellora";
const std::string kReaderTitle = "Vellora阅读器";
const std::string kMainLayout = std::string(TOMEL_LAYOUTS_DIR) + "/tomel.xml";
const std::string kReaderLayout = std::string(TOMEL_LAYOUTS_DIR) + "/reader.xml";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One value of the program's database, through the sqlite3 shell (read-only).
std::string Query(const fs::path& db, const std::string& sql) {
    std::string out = RunCommand("sqlite3 -readonly '" + db.string() + "' \"" + sql + "\" 2>&1");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The processes whose environment names this data folder: the programs of
// this run, and whatever they started.
std::vector<std::string> ProcessesOf(const fs::path& data) {
    const std::string marker = "TOMEL_DATA_DIR=" + data.string();
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environ = ReadFile(entry.path() / "environ");
        std::size_t at = 0;
        while (at < environ.size()) {
            const std::size_t end = environ.find('\0', at);
            if (environ.compare(at, (end == std::string::npos ? environ.size() : end) - at,
                                marker) == 0) {
                found.push_back(pid + " " + ReadFile(entry.path() / "comm"));
                break;
            }
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    return found;
}

// Waits until the condition holds, looking every 200 ms.
template <class F>
bool WaitFor(F condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return condition();
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::getenv("TOMEL_DATA_DIR");
        std::string made = (fs::temp_directory_path() / "tomel-journey-XXXXXX").string();
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        work_ = made;
        // The fixture sites on the port that the template database's rules name.
        sites_ = std::make_unique<SpawnedProgram>(
            TOMEL_FIXTURE_SERVER, std::vector<std::string>{"--port", "18080"}, work_ / "sites.txt");
        ASSERT_TRUE(sites_->Started());
        // The stand-in service with its demonstration account; the program
        // takes the settings it prints from the environment.
        fs::create_directories(work_ / "standin");
        standin_ = std::make_unique<StandinProcess>(
            std::vector<std::string>{"--folder", (work_ / "standin").string(), "--demo",
                                     "--request-log", (work_ / "requests.txt").string()});
        ASSERT_TRUE(standin_->Ready());
        for (const auto& [name, value] : standin_->Settings())
            setenv(name.c_str(), value.c_str(), 1);
        setenv("TOMEL_TRACE", "1", 1);
        setenv("GDK_BACKEND", "x11", 1);
    }
    void TearDown() override {
        program_.reset();
        standin_.reset();
        sites_.reset();
        for (const std::string& p : ProcessesOf(data_)) {
            const int pid = std::atoi(p.c_str());
            if (p.find("tomelreader") != std::string::npos && pid > 0) kill(pid, SIGKILL);
        }
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    std::string Errors() const { return ReadFile(work_ / "tomel.txt"); }

    fs::path data_, work_;
    std::unique_ptr<SpawnedProgram> sites_;
    std::unique_ptr<StandinProcess> standin_;
    std::unique_ptr<SpawnedProgram> program_;
    Desktop desktop_{TOMEL_ARTEFACTS_DIR};
};

TEST_F(JourneyTest, SearchReadResumeSignInAndQuit) {
    // 1. The first start on an empty data folder shows the main window.
    program_ = std::make_unique<SpawnedProgram>(TOMEL_PROGRAM, std::vector<std::string>{},
                                                work_ / "tomel.txt");
    ASSERT_TRUE(program_->Started());
    auto main = desktop_.WaitForWindow(kMainTitle, 30);
    ASSERT_TRUE(main) << Errors();
    Pause(1500);
    desktop_.Shot("01-first-start");
    const fs::path db = data_ / "idata.dll";
    ASSERT_TRUE(fs::exists(db));
    const auto home = LayoutMap::Build(kMainLayout, "Tomel", main->width, main->height);
    ASSERT_TRUE(home);

    // 2. A title searched on every fixture site: the hits arrive grouped by
    // book, the keyword highlighted.
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"searchedit"));
    Pause(300);
    desktop_.TypeText("天涯明月");
    desktop_.Key("Return");
    const auto results =
        LayoutMap::Build(kMainLayout, "Tomel", main->width, main->height, {L"searchpage"});
    ASSERT_TRUE(results);
    const auto list = results->Find(L"searchresults");
    ASSERT_TRUE(list);
    fs::path shot;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = desktop_.Shot("02-search-results");
            return desktop_.CountColour(shot, main->x + list->left, main->y + list->top,
                                        list->Width(), list->Height(), "#FE0000") > 50;
        },
        30))
        << "no highlighted hit\n"
        << Errors();

    // 3. The first site's row opens the book in the reader, on its contents.
    desktop_.ClickAt(main->x + list->left + 120, main->y + list->top + 37 + 13);
    auto reader = desktop_.WaitForWindow(kReaderTitle, 30);
    ASSERT_TRUE(reader) << Errors();
    Pause(4000);
    desktop_.Shot("03-reader-contents");
    const auto page = LayoutMap::Build(kReaderLayout, "TomelReader", reader->width, reader->height);
    ASSERT_TRUE(page);
    // On the contents the toolbar trades the chapter buttons for the book's.
    const auto contents =
        LayoutMap::Build(kReaderLayout, "TomelReader", reader->width, reader->height, {},
                         {{L"continue", true},
                          {L"addshelf", true},
                          {L"export", true},
                          {L"reverse", true},
                          {L"contents", false},
                          {L"previous", false},
                          {L"next", false},
                          {L"chapters", false},
                          {L"fullscreen", false}});
    ASSERT_TRUE(contents);

    // 4. "继续阅读" on a book not read yet reads its first chapter, the arrow
    // key turns to the next; the reading place is stored.
    const auto chapter = [&] {
        return Query(db,
                     "select ReadChapterName from Book where StoryName = '天涯明月' "
                     "and ReadTime > strftime('%s', 'now') - 3600 "
                     "order by ReadTime desc limit 1");
    };
    ASSERT_TRUE(desktop_.ClickControl(*reader, *contents, L"continue"));
    ASSERT_TRUE(WaitFor([&] { return chapter().rfind("第", 0) == 0; }, 30)) << chapter();
    const std::string firstChapter = chapter();
    Pause(1000);
    desktop_.Shot("04-chapter");
    desktop_.Key("Right");
    ASSERT_TRUE(WaitFor([&] { return chapter() != firstChapter; }, 30)) << chapter();
    const std::string secondChapter = chapter();
    EXPECT_EQ(firstChapter.rfind("第一章", 0), 0u) << firstChapter;
    EXPECT_EQ(secondChapter.rfind("第二章", 0), 0u) << secondChapter;

    // 5. The night scheme darkens the page.
    const auto view = page->Find(L"view");
    ASSERT_TRUE(view);
    // The seven swatches; the night one is last.
    ASSERT_TRUE(desktop_.ClickControl(*reader, *page, L"themes#6"));
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = desktop_.Shot("05-night-scheme");
            return desktop_.Brightness(shot, reader->x + view->left, reader->y + view->top,
                                       view->Width(), view->Height()) < 0.35;
        },
        15));

    // 6. Closed and opened again from the recent strip, the reader comes
    // back at the second chapter.
    ASSERT_TRUE(desktop_.ClickControl(*reader, *page, L"close"));
    ASSERT_TRUE(desktop_.WaitForNoWindow(kReaderTitle, 20));
    const auto shelf =
        LayoutMap::Build(kMainLayout, "Tomel", main->width, main->height, {L"shelfpage"});
    ASSERT_TRUE(shelf);
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"shelftab"));
    Pause(1000);
    const auto strip = shelf->Find(L"recentstrip");
    ASSERT_TRUE(strip);
    desktop_.Shot("06-shelf");
    desktop_.ClickAt(main->x + strip->left + 60, main->y + strip->top + 20);
    reader = desktop_.WaitForWindow(kReaderTitle, 30);
    ASSERT_TRUE(reader) << Errors();
    Pause(2500);
    shot = desktop_.Shot("07-reader-again");
    EXPECT_EQ(chapter(), secondChapter);

    // 7. The history page lists the book.
    ASSERT_TRUE(desktop_.ClickControl(*reader, *page, L"close"));
    ASSERT_TRUE(desktop_.WaitForNoWindow(kReaderTitle, 20));
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"historytab"));
    Pause(1500);
    desktop_.Shot("08-history");
    EXPECT_EQ(Query(db,
                    "select InHistory from Book where StoryName = '天涯明月' order by ReadTime "
                    "desc limit 1"),
              "1");

    // 8. Signing in through the web dialog with the stand-in's demonstration
    // account (the book read so far goes up to it): the page's fields (name, then password) under
    // the dialog's caption row, then Return.
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"loginbutton"));
    const auto dialog = desktop_.WaitForOtherWindow(kMainTitle, main->id, 30);
    ASSERT_TRUE(dialog) << Errors();
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto s = desktop_.Shot("09-sign-in");
            return desktop_.CountColour(s, dialog->x, dialog->y + 65, dialog->width,
                                        dialog->height - 65, "#2B6CB0") > 200;
        },
        60));
    desktop_.ClickAt(dialog->x + 180, dialog->y + 65 + 34 + 14 + 15);
    desktop_.TypeText("demo");
    desktop_.ClickAt(dialog->x + 180, dialog->y + 65 + 34 + 14 + 30 + 6 + 15);
    desktop_.TypeText("tomel2013");
    desktop_.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return Query(db, "select UserName from User") == "demo"; }, 60))
        << Query(db, "select UserName from User");
    EXPECT_TRUE(WaitFor([&] { return !desktop_.WaitForOtherWindow(kMainTitle, main->id, 1); }, 30));
    Pause(1000);
    desktop_.Shot("10-signed-in");

    // 9. Closing the main window ends the program, and nothing is left.
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"closebutton"));
    EXPECT_EQ(program_->Wait(30), 0) << Errors();
    EXPECT_TRUE(desktop_.WaitForNoWindow(kMainTitle, 10));
    // Neither program, nor a web process of theirs, is left.
    const auto leftOver = [&] {
        std::string left;
        for (const std::string& p : ProcessesOf(data_)) {
            const std::string name = p.substr(p.find(' ') + 1);
            if (name == "tomel\n" || name.rfind("tomelreader", 0) == 0 ||
                name.rfind("WebKit", 0) == 0) {
                left += p;
            }
        }
        return left;
    };
    EXPECT_TRUE(WaitFor([&] { return leftOver().empty(); }, 10)) << leftOver();

    // The signed-in user's reading reached the service.
    standin_->Stop();
    EXPECT_NE(ReadFile(work_ / "requests.txt").find("/pc/history/"), std::string::npos)
        << ReadFile(work_ / "requests.txt");
}

}  // namespace
}  // namespace Korvane::e2e
