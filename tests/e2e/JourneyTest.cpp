// A new user's journey through both programs, as real processes on the
// test's own X server: the fixture novel sites and the stand-in service run
// beside "tomel", which starts on an empty data folder; every step is driven
// with xdotool at the places the layout files give and leaves a screenshot in
// the artefacts folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Desktop.h"
#include "support/EpubCheck.h"
#include "support/LayoutMap.h"
#include "support/Programs.h"
#include "support/TrayHost.h"

namespace Korvane::e2e {
namespace {

namespace fs = std::filesystem;
using tomel_test::SpawnedProgram;
using tomel_test::StandinProcess;
using tomel_test::TrayHost;

const std::string kMainTitle = "Vellora";
const std::string kReaderTitle = "Vellora阅读器";
const std::string kMainLayout = std::string(TOMEL_LAYOUTS_DIR) + "/tomel.xml";
const std::string kReaderLayout = std::string(TOMEL_LAYOUTS_DIR) + "/reader.xml";
// The book of the journey: "天涯明月" as the second fixture site serves it.
const std::string kBook = "SiteID = 'fxutf' and StoryID = '2003'";

using tomel_test::ReadFile;

// One value of the program's database, through the sqlite3 shell (read-only).
std::string Query(const fs::path& db, const std::string& sql) {
    // The programs may be writing: wait for their lock as they do.
    std::string out = RunCommand("sqlite3 -readonly -cmd '.timeout 5000' '" + db.string() + "' \"" +
                                 sql + "\" 2>&1");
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

// The chapter texts kept in the book's folder under the data folder: ".txt"
// files in the folder named by the book key (the MD5 of site and book id).
int CachedChapters(const fs::path& data, const std::string& siteAndBook) {
    std::string key = RunCommand("printf %s '" + siteAndBook + "' | md5sum");
    key = key.substr(0, 32);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int count = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data, ec); it != fs::end(it);
         it.increment(ec)) {
        const std::string folder = it->path().parent_path().filename().string();
        if (it->path().extension() == ".txt" && folder == key) {
            ++count;
        }
    }
    return count;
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

// Watches, from its start, for the download-finished tip of the book: the
// corner pop-up (262 x 134) shown while the book's download state is done.
// It shows for some seconds and fades, whatever the user does elsewhere, so
// it is looked for the whole time rather than after the next steps.
class TipWatch {
public:
    TipWatch(const Desktop& desktop, fs::path db, std::string book)
        : desktop_(desktop),
          db_(std::move(db)),
          book_(std::move(book)),
          start_(std::chrono::steady_clock::now()),
          thread_([this] { Run(); }) {}
    ~TipWatch() {
        stop_ = true;
        thread_.join();
    }
    // The tip's place, once seen within `seconds` of the watch's start.
    std::optional<WindowPlace> Wait(int seconds) {
        const auto deadline = start_ + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto tip = Seen()) return tip;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return Seen();
    }
    // What was seen and when, for a failure's message.
    std::string Log() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }

private:
    std::optional<WindowPlace> Seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return tip_;
    }
    void Note(const std::string& line) {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start_)
                               .count();
        std::lock_guard<std::mutex> lock(mutex_);
        log_ += std::to_string(since / 1000.0) + " s: " + line + "\n";
    }
    void Run() {
        bool done = false;
        while (!stop_) {
            if (!done && Query(db_, "select DownState from Book where " + book_) == "1") {
                done = true;
                Note("the book's download state is done");
            }
            if (const auto tip = desktop_.WaitForWindowOfSize(262, 134, 1)) {
                // Another book's tip shows before this book is done.
                if (done || Query(db_, "select DownState from Book where " + book_) == "1") {
                    desktop_.Shot("10-download-finished");
                    Note("the tip shows");
                    std::lock_guard<std::mutex> lock(mutex_);
                    tip_ = tip;
                    return;
                }
            }
        }
    }

    const Desktop& desktop_;
    const fs::path db_;
    const std::string book_;
    const std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    std::optional<WindowPlace> tip_;
    std::string log_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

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
        // The screen as the failure left it.
        if (HasFailure()) desktop_.Shot("zz-at-failure");
        program_.reset();
        tray_.reset();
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
    std::unique_ptr<TrayHost> tray_;
    std::unique_ptr<SpawnedProgram> program_;
    Desktop desktop_{TOMEL_ARTEFACTS_DIR};
};

TEST_F(JourneyTest, SignInSearchShelveDownloadReadExportAndQuit) {
    // 1. The first start on an empty data folder shows the main window.
    // A desktop panel that hosts the program's tray icon.
    tray_ = std::make_unique<TrayHost>();
    ASSERT_TRUE(tray_->Ready()) << tray_->Error();
    program_ = std::make_unique<SpawnedProgram>(TOMEL_PROGRAM, std::vector<std::string>{},
                                                work_ / "tomel.txt", tray_->Environment());
    ASSERT_TRUE(program_->Started());
    auto main = desktop_.WaitForWindow(kMainTitle, 30);
    ASSERT_TRUE(main) << Errors();
    Pause(1500);
    desktop_.Shot("01-first-start");
    const fs::path db = data_ / "idata.dll";
    ASSERT_TRUE(fs::exists(db));
    const auto home = LayoutMap::Build(kMainLayout, "Tomel", main->width, main->height);
    ASSERT_TRUE(home);

    // 2. Signing in through the web dialog with the stand-in's demonstration
    // account: the page's fields (name, then password) under the dialog's
    // caption row, then Return.
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"loginbutton"));
    const auto dialog = desktop_.WaitForOtherWindow(kMainTitle, main->id, 30);
    ASSERT_TRUE(dialog) << Errors();
    // The form has loaded: its sign-in button shows, below the fields.
    ASSERT_TRUE(desktop_.WaitForPixel(dialog->x + 60, dialog->y + 65 + 34 + 124, "#2B6CB0", 60))
        << Errors();
    desktop_.Shot("02-sign-in");
    // Each field is typed into once it has the keys: a focused field of the
    // page is outlined in the accent colour.
    const auto typeInto = [&](int middle, const std::string& text) {
        desktop_.ClickAt(dialog->x + 180, middle);
        ASSERT_TRUE(
            desktop_.WaitForColour(dialog->x, middle - 16, dialog->width, 33, "#2B6CB0", 200, 30))
            << "the field at " << middle << " did not take the keys";
        desktop_.Key("ctrl+a");
        desktop_.TypeText(text);
    };
    const int nameField = dialog->y + 65 + 34 + 14 + 15;
    typeInto(nameField, "demo");
    ASSERT_FALSE(HasFatalFailure());
    typeInto(nameField + 30 + 6, "tomel2013");
    ASSERT_FALSE(HasFatalFailure());
    desktop_.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return Query(db, "select UserName from User") == "demo"; }, 60))
        << Query(db, "select UserName from User");
    EXPECT_TRUE(WaitFor([&] { return !desktop_.WaitForOtherWindow(kMainTitle, main->id, 1); }, 30));
    Pause(1000);
    desktop_.Shot("03-signed-in");

    // 3. A title searched on every fixture site: the hits arrive grouped by
    // book, the keyword highlighted.
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"searchedit"));
    desktop_.TypeText("天涯明月");
    // The keyword is searched once the box shows it whole (its four
    // characters darken some 200 pixels; the grey hint none).
    const auto searchBox = home->Find(L"searchedit");
    ASSERT_TRUE(searchBox);
    ASSERT_TRUE(desktop_.WaitForDark(main->x + searchBox->left, main->y + searchBox->top,
                                     searchBox->Width(), searchBox->Height(), 170, 30))
        << "the search box does not show the typed text";
    desktop_.Key("Return");
    const auto results =
        LayoutMap::Build(kMainLayout, "Tomel", main->width, main->height, {L"searchpage"});
    ASSERT_TRUE(results);
    const auto list = results->Find(L"searchresults");
    ASSERT_TRUE(list);
    fs::path shot;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = desktop_.Shot("04-search-results");
            return desktop_.CountColour(shot, main->x + list->left, main->y + list->top,
                                        list->Width(), list->Height(), "#FE0000") > 50;
        },
        30))
        << "no highlighted hit\n"
        << Errors();

    // The demonstration account already keeps the first site's copy on its
    // shelf; the other site's row opens its own copy in the reader, on its
    // contents. Rows follow the order in which the sites answered (the
    // program's trace), 26 pixels apart.
    ASSERT_TRUE(WaitFor([&] { return Errors().find("search finished") != std::string::npos; }, 60));
    const std::string trace = Errors();
    const bool secondSiteFirst =
        trace.find("site searched: 阅文小站") < trace.find("site searched: 书海阁");
    desktop_.ClickAt(main->x + list->left + 120,
                     main->y + list->top + 37 + 13 + (secondSiteFirst ? 0 : 26));
    auto reader = desktop_.WaitForWindow(kReaderTitle, 30);
    ASSERT_TRUE(reader) << Errors();
    const auto page = LayoutMap::Build(kReaderLayout, "TomelReader", reader->width, reader->height);
    ASSERT_TRUE(page);
    // On the contents the toolbar trades the chapter buttons for the book's.
    const std::vector<std::pair<std::wstring, bool>> contentsState{
        {L"continue", true}, {L"addshelf", true},  {L"export", true},
        {L"reverse", true},  {L"contents", false}, {L"previous", false},
        {L"next", false},    {L"chapters", false}, {L"fullscreen", false}};
    const auto contents = LayoutMap::Build(kReaderLayout, "TomelReader", reader->width,
                                           reader->height, {}, contentsState);
    ASSERT_TRUE(contents);
    // The window shows before it has opened the book: its toolbar is the
    // book's once "继续阅读" (green, with "加入书架" after it) shows.
    const auto continueButton = contents->Find(L"continue");
    ASSERT_TRUE(continueButton);
    ASSERT_TRUE(desktop_.WaitForPixel(
        reader->x + continueButton->left + 4,
        reader->y + (continueButton->top + continueButton->bottom) / 2, "#2F7D6D", 60))
        << Errors();
    desktop_.Shot("05-reader-contents");

    // "加入书架" with a category of the user's own: the dialog switches to a
    // new name, which is typed in and added.
    const std::string category = "武侠收藏";
    // The demonstration account's shelf books were downloaded at the sign-in:
    // their tips go first, so that the next one is this book's.
    ASSERT_TRUE(WaitFor([&] { return !desktop_.WaitForWindowOfSize(262, 134, 1); }, 90));
    ASSERT_TRUE(desktop_.ClickControl(*reader, *contents, L"addshelf"));
    const auto shelve = desktop_.WaitForWindowOfSize(402, 185, 30);
    ASSERT_TRUE(shelve) << Errors();
    const auto choose =
        LayoutMap::Build(kReaderLayout, "AddBookShelf", shelve->width, shelve->height);
    ASSERT_TRUE(choose);
    // Painted: "存入书架" shows in green.
    const auto addButton = choose->Find(L"add");
    ASSERT_TRUE(addButton);
    ASSERT_TRUE(desktop_.WaitForPixel(shelve->x + addButton->left + 4,
                                      shelve->y + (addButton->top + addButton->bottom) / 2,
                                      "#2F7D6D", 30));
    desktop_.Shot("06-add-to-shelf");
    ASSERT_TRUE(desktop_.ClickControl(*shelve, *choose, L"newmode"));
    const auto naming =
        LayoutMap::Build(kReaderLayout, "AddBookShelf", shelve->width, shelve->height, {},
                         {{L"categories", false},
                          {L"newmode", false},
                          {L"newcategory", true},
                          {L"choosemode", true}});
    ASSERT_TRUE(naming);
    // The empty name box shows where the list of categories was (its name
    // and its arrow gone), with the focus the switch gave it; the click
    // keeps it there. Its left part, where the caret blinks, is left out.
    const auto nameBox = naming->Find(L"newcategory");
    ASSERT_TRUE(nameBox);
    const int boxWidth = nameBox->right - nameBox->left - 24;
    const int boxHeight = nameBox->bottom - nameBox->top - 8;
    ASSERT_TRUE(desktop_.WaitForColour(shelve->x + nameBox->left + 20, shelve->y + nameBox->top + 4,
                                       boxWidth, boxHeight, "#FFFFFF",
                                       static_cast<long>(boxWidth) * boxHeight, 30));
    ASSERT_TRUE(desktop_.ClickControl(*shelve, *naming, L"newcategory"));
    desktop_.TypeText(category);
    Pause(300);
    desktop_.Shot("07-new-category");
    // Shelved, the book is downloaded in the background: its tip may show at
    // any step from here on.
    TipWatch tipWatch(desktop_, db, kBook);
    ASSERT_TRUE(desktop_.ClickControl(*shelve, *naming, L"add"));
    const std::string shelfQuery =
        "select InShelf || '|' || StoryCategory from Book where " + kBook;
    ASSERT_TRUE(WaitFor([&] { return Query(db, shelfQuery) == "1|" + category; }, 20))
        << Query(db, shelfQuery);
    const auto added =
        LayoutMap::Build(kReaderLayout, "AddBookShelf", shelve->width, shelve->height, {},
                         {{L"inputpane", false},
                          {L"add", false},
                          {L"cancel", false},
                          {L"done", true},
                          {L"resultpane", true}});
    ASSERT_TRUE(added);
    Pause(500);
    desktop_.Shot("08-added");
    ASSERT_TRUE(desktop_.ClickControl(*shelve, *added, L"done"));
    ASSERT_TRUE(WaitFor([&] { return !desktop_.WaitForWindowOfSize(402, 185, 1); }, 20));

    // The reader is closed; the main window's shelf lists the new category,
    // and the book under it.
    ASSERT_TRUE(desktop_.ClickControl(*reader, *contents, L"close"));
    ASSERT_TRUE(desktop_.WaitForNoWindow(kReaderTitle, 20));
    const auto shelf =
        LayoutMap::Build(kMainLayout, "Tomel", main->width, main->height, {L"shelfpage"});
    ASSERT_TRUE(shelf);
    const auto tabs = shelf->Find(L"categorytabs");
    ASSERT_TRUE(tabs);
    // The tabs are "全部" and then the stored categories, higher index first,
    // 28 pixels high with 2 between.
    const std::string tabOrder =
        "select CategoryName from Category order by CategoryIndex desc, rowid";
    std::istringstream names(Query(db, tabOrder));
    int tab = 1;
    bool found = false;
    for (std::string name; std::getline(names, name); ++tab) {
        if (name == category) {
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found) << Query(db, tabOrder);
    // The shelf page shows with the category's tab: its folder icon, grey
    // while another tab is chosen.
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"shelftab"));
    ASSERT_TRUE(desktop_.WaitForColour(main->x + tabs->left, main->y + tabs->top + tab * 30,
                                       tabs->Width(), 28, "#8A94A3", 10, 30))
        << "no tab for the category";
    desktop_.ClickAt(main->x + tabs->left + 60, main->y + tabs->top + tab * 30 + 14);
    const auto books = shelf->Find(L"bookshelf");
    ASSERT_TRUE(books);
    // The first book's cell: 31 pixels in, 14 down, 107 x 145.
    const int bookX = main->x + books->left + 31 + 53;
    const int bookY = main->y + books->top + 14 + 60;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = desktop_.Shot("09-shelf-category");
            // The cover's dark name band of the one book on the shelf.
            return desktop_.Brightness(shot, bookX - 45, main->y + books->top + 14 + 120, 90, 14) <
                   0.6;
        },
        20));

    // 4. Being on the shelf, the whole book is downloaded; the tip tells when
    // it is done, and every chapter is stored in the book's folder.
    const auto tip = tipWatch.Wait(180);
    ASSERT_TRUE(tip) << tipWatch.Log() << Errors();
    EXPECT_EQ(Query(db, "select DownState from Book where " + kBook), "1");
    const int chapters = std::atoi(
        Query(db, "select count(*) from Chapter where SiteID = 'fxutf' and ArticleID = '2003'")
            .c_str());
    EXPECT_GT(chapters, 1);
    EXPECT_EQ(CachedChapters(data_, "fxutf2003"), chapters);
    const auto tipMap = LayoutMap::Build(std::string(TOMEL_LAYOUTS_DIR) + "/shelf.xml",
                                         "DownloadTip", tip->width, tip->height);
    ASSERT_TRUE(tipMap);
    // "查看书架" brings the shelf to the front and closes the tip, when it
    // still shows: it fades by itself some seconds after it showed.
    std::cout << "download tip: " << tipWatch.Log();
    if (desktop_.WaitForWindowOfSize(262, 134, 1)) {
        std::cout << "download tip: still shown at the shelf's check\n";
        ASSERT_TRUE(desktop_.ClickControl(*tip, *tipMap, L"showshelf"));
    } else {
        std::cout << "download tip: gone by the shelf's check\n";
    }
    EXPECT_TRUE(WaitFor([&] { return !desktop_.WaitForWindowOfSize(262, 134, 1); }, 20));

    // 5. Opened from the shelf by a double click on its cover, the reader
    // shows the book; "继续阅读" on a book not read yet reads its first
    // chapter, the arrow key turns to the next; the reading place is stored.
    desktop_.DoubleClickAt(bookX, bookY);
    reader = desktop_.WaitForWindow(kReaderTitle, 30);
    ASSERT_TRUE(reader) << Errors();
    const auto chapter = [&] {
        return Query(db, "select ReadChapterName from Book where " + kBook);
    };
    // A book on the shelf has no "加入书架" in the toolbar.
    auto shelvedState = contentsState;
    for (auto& [name, shown] : shelvedState) {
        if (name == L"addshelf") shown = false;
    }
    const auto shelvedContents = LayoutMap::Build(kReaderLayout, "TomelReader", reader->width,
                                                  reader->height, {}, shelvedState);
    ASSERT_TRUE(shelvedContents);
    // The book is open once its toolbar's "继续阅读" shows.
    const auto shelvedContinue = shelvedContents->Find(L"continue");
    ASSERT_TRUE(shelvedContinue);
    const auto waitForContents = [&] {
        return desktop_.WaitForPixel(
            reader->x + shelvedContinue->left + 4,
            reader->y + (shelvedContinue->top + shelvedContinue->bottom) / 2, "#2F7D6D", 60);
    };
    ASSERT_TRUE(waitForContents()) << Errors();
    desktop_.Shot("11-reader-from-shelf");
    ASSERT_TRUE(desktop_.ClickControl(*reader, *shelvedContents, L"continue"));
    ASSERT_TRUE(WaitFor([&] { return chapter().rfind("第", 0) == 0; }, 30)) << chapter();
    const std::string firstChapter = chapter();
    // The reader turns the page by Right only once the chapter shows: its
    // text below the page's own bar (thousands of dark pixels, where the
    // loading words are a few hundred).
    const auto view = page->Find(L"view");
    ASSERT_TRUE(view);
    ASSERT_TRUE(desktop_.WaitForDark(reader->x + view->left, reader->y + view->top + 60,
                                     view->Width(), view->Height() - 60, 2000, 30))
        << "the first chapter's text did not show";
    desktop_.Shot("12-chapter");
    desktop_.Key("Right");
    ASSERT_TRUE(WaitFor([&] { return chapter() != firstChapter; }, 30)) << chapter();
    const std::string secondChapter = chapter();
    EXPECT_EQ(firstChapter.rfind("第一章", 0), 0u) << firstChapter;
    EXPECT_EQ(secondChapter.rfind("第二章", 0), 0u) << secondChapter;

    // The night scheme darkens the page.
    // The seven swatches; the night one is last.
    ASSERT_TRUE(desktop_.ClickControl(*reader, *page, L"themes#6"));
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = desktop_.Shot("13-night-scheme");
            return desktop_.Brightness(shot, reader->x + view->left, reader->y + view->top,
                                       view->Width(), view->Height()) < 0.35;
        },
        15));

    // A larger type from the size box, chosen from the list it drops.
    const std::string sizeBefore =
        Query(db, "select ParamValue from HTMLParam where ParamName = 'FontSize'");
    const auto sizeBox = page->Find(L"fontsize");
    ASSERT_TRUE(sizeBox);
    ASSERT_TRUE(desktop_.ClickControl(*reader, *page, L"fontsize"));
    // The list is open once its chosen row shows, green, below the box.
    ASSERT_TRUE(desktop_.WaitForColour(reader->x + sizeBox->left, reader->y + sizeBox->bottom,
                                       sizeBox->Width(), 6 * 24 + 2, "#2F7D6D", 800, 30))
        << "the list of sizes did not open";
    desktop_.Shot("14-font-sizes");
    // The list's rows are 24 pixels high inside a 1-pixel border: "最小",
    // "小号", "中号" (the first start's), then "中大".
    desktop_.ClickAt(reader->x + sizeBox->left + sizeBox->Width() / 2,
                     reader->y + sizeBox->bottom + 1 + 3 * 24 + 12);
    const auto fontSize = [&] {
        return Query(db, "select ParamValue from HTMLParam where ParamName = 'FontSize'");
    };
    ASSERT_TRUE(WaitFor([&] { return !fontSize().empty() && fontSize() != sizeBefore; }, 15))
        << fontSize() << Errors();
    EXPECT_GT(std::atoi(fontSize().c_str()),
              std::atoi(sizeBefore.empty() ? "16" : sizeBefore.c_str()));
    Pause(1000);
    desktop_.Shot("15-larger-type");

    // Closed and opened again from the recent strip, the reader shows the
    // contents with the second chapter marked, and "继续阅读" goes on there.
    ASSERT_TRUE(desktop_.ClickControl(*reader, *page, L"close"));
    ASSERT_TRUE(desktop_.WaitForNoWindow(kReaderTitle, 20));
    const auto strip = shelf->Find(L"recentstrip");
    ASSERT_TRUE(strip);
    // The main window shows again with the strip's first row, the book.
    ASSERT_TRUE(
        desktop_.WaitForDark(main->x + strip->left, main->y + strip->top + 10, 160, 20, 40, 30))
        << "the recent strip shows no book";
    desktop_.Shot("16-shelf-recent");
    const auto readTime = [&] { return Query(db, "select ReadTime from Book where " + kBook); };
    const std::string readBefore = readTime();
    desktop_.ClickAt(main->x + strip->left + 60, main->y + strip->top + 20);
    reader = desktop_.WaitForWindow(kReaderTitle, 30);
    ASSERT_TRUE(reader) << Errors();
    ASSERT_TRUE(waitForContents()) << Errors();
    desktop_.Shot("17-reader-again");
    // "继续阅读": asked again every few seconds until the reading time moves
    // (it counts seconds).
    EXPECT_TRUE(WaitFor(
        [&] {
            desktop_.ClickControl(*reader, *shelvedContents, L"continue");
            return WaitFor([&] { return readTime() != readBefore; }, 5);
        },
        40))
        << readTime();
    EXPECT_EQ(chapter(), secondChapter);
    Pause(1000);
    desktop_.Shot("17-reader-again-resumed");
    ASSERT_TRUE(desktop_.ClickControl(*reader, *page, L"close"));
    ASSERT_TRUE(desktop_.WaitForNoWindow(kReaderTitle, 20));

    // 6. Exported from the shelf's "导出小说", once as EPUB and once as text,
    // into a folder typed into the export window.
    const fs::path exports = work_ / "exports";
    fs::create_directories(exports);
    const auto exportOnce = [&](const std::wstring& format, const std::string& shotName) {
        desktop_.ClickAt(bookX, bookY);  // the book gets the focus
        // "导出小说" is enabled once a book is chosen: its text turns from
        // light grey to blue.
        const auto exportButton = shelf->Find(L"exportbook");
        ASSERT_TRUE(exportButton);
        ASSERT_TRUE(desktop_.WaitForDark(main->x + exportButton->left, main->y + exportButton->top,
                                         exportButton->Width(), exportButton->Height(), 40, 30))
            << "导出小说 stays disabled";
        ASSERT_TRUE(desktop_.ClickControl(*main, *shelf, L"exportbook"));
        const auto window = desktop_.WaitForWindowOfSize(431, 264, 30);
        ASSERT_TRUE(window) << Errors();
        const auto choice = LayoutMap::Build(kMainLayout, "Exprot", window->width, window->height);
        ASSERT_TRUE(choice);
        // The window is painted once the folder box shows its border.
        const auto folderBox = choice->Find(L"folderedit");
        ASSERT_TRUE(folderBox);
        ASSERT_TRUE(desktop_.WaitForColour(window->x + folderBox->left, window->y + folderBox->top,
                                           folderBox->Width(), folderBox->Height(), "#D8DFE8",
                                           folderBox->Width(), 30))
            << "the export window is not painted";
        ASSERT_TRUE(desktop_.ClickControl(*window, *choice, L"folderedit"));
        desktop_.Key("ctrl+a");
        desktop_.TypeText(exports.string());
        ASSERT_TRUE(desktop_.ClickControl(*window, *choice, format));
        Pause(300);
        desktop_.Shot(shotName + "-choice");
        ASSERT_TRUE(desktop_.ClickControl(*window, *choice, L"nextbutton"));
        const auto done = LayoutMap::Build(
            kMainLayout, "Exprot", window->width, window->height, {L"resultpage"},
            {{L"nextbutton", false}, {L"cancelbutton", false}, {L"donebutton", true}});
        ASSERT_TRUE(done);
        const auto resultPane = done->Find(L"resultpage");
        ASSERT_TRUE(resultPane);
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto s = desktop_.Shot(shotName);
                // The result page's tick and its heading.
                return desktop_.CountColour(s, window->x + resultPane->left,
                                            window->y + resultPane->top, resultPane->Width(),
                                            resultPane->Height(), "#1F2933") > 50;
            },
            120))
            << Errors();
        ASSERT_TRUE(desktop_.ClickControl(*window, *done, L"donebutton"));
        ASSERT_TRUE(WaitFor([&] { return !desktop_.WaitForWindowOfSize(431, 264, 1); }, 20));
    };
    exportOnce(L"epubformat", "18-export-epub");
    ASSERT_FALSE(HasFatalFailure());
    exportOnce(L"textformat", "19-export-text");
    ASSERT_FALSE(HasFatalFailure());
    fs::path epub, text;
    for (const auto& entry : fs::directory_iterator(exports)) {
        if (entry.path().extension() == ".epub") epub = entry.path();
        if (entry.path().extension() == ".txt") text = entry.path();
    }
    ASSERT_FALSE(epub.empty()) << RunCommand("ls -la '" + exports.string() + "'");
    ASSERT_FALSE(text.empty()) << RunCommand("ls -la '" + exports.string() + "'");
    // epubcheck finds no error and no warning.
    const std::string check = RunCommand(tomel_test::EpubCheckCommand("'" + epub.string() + "'"));
    EXPECT_NE(check.find("No errors or warnings detected"), std::string::npos) << check;
    for (const char* word : {"WARNING", "ERROR", "FATAL"}) {
        EXPECT_EQ(check.find(word), std::string::npos) << check;
    }
    const std::string decoded =
        RunCommand("iconv -f GBK -t UTF-8 '" + text.string() + "' 2>&1; echo \"status=$?\"");
    EXPECT_NE(decoded.find("status=0"), std::string::npos) << decoded.substr(decoded.size() - 200);
    EXPECT_NE(decoded.find(firstChapter.substr(0, firstChapter.find(' '))), std::string::npos);
    EXPECT_NE(decoded.find(secondChapter.substr(0, secondChapter.find(' '))), std::string::npos);

    // 7. The history page lists the book first (newest read), synchronised
    // ("同步成功" in green): only its own row counts, since the demo
    // account's rows are green as well.
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"historytab"));
    const auto history =
        LayoutMap::Build(kMainLayout, "Tomel", main->width, main->height, {L"historypage"});
    ASSERT_TRUE(history);
    const auto rows = history->Find(L"historylist");
    ASSERT_TRUE(rows);
    constexpr int kHistoryRowHeight = 51;
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = desktop_.Shot("20-history");
            return desktop_.CountColour(shot, main->x + rows->left, main->y + rows->top,
                                        rows->Width(), kHistoryRowHeight, "#6A9801") > 20;
        },
        30));
    EXPECT_EQ(Query(db, "select InHistory from Book where " + kBook), "1");

    // 8. The window's × hides it into the tray; the tray's 退出 ends the
    // program, and nothing is left.
    ASSERT_TRUE(tray_->WaitForItem());
    ASSERT_TRUE(desktop_.ClickControl(*main, *home, L"closebutton"));
    EXPECT_TRUE(desktop_.WaitForNoWindow(kMainTitle, 20));
    EXPECT_EQ(program_->Wait(1), -1000) << "closing the window ended the program";
    desktop_.Shot("21-hidden-in-tray");
    ASSERT_TRUE(tray_->Click(L"退出"));
    EXPECT_EQ(program_->Wait(30), 0) << Errors();
    EXPECT_TRUE(tray_->WaitForNoItem(10));
    // Nothing went wrong under the sanitizers when they are built in.
    EXPECT_EQ(Errors().find("Sanitizer"), std::string::npos) << Errors();
    EXPECT_EQ(Errors().find("runtime error:"), std::string::npos) << Errors();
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

    // The service holds the signed-in user's shelf, category and reading.
    standin_->Stop();
    const fs::path service = work_ / "standin" / "standin.sqlite";
    const std::string requests = ReadFile(work_ / "requests.txt");
    EXPECT_NE(requests.find("/pc/history/add"), std::string::npos) << requests;
    EXPECT_NE(requests.find("/pc/PcInf/AddCategory"), std::string::npos) << requests;
    EXPECT_EQ(Query(service, "select count(*) from categories where name = '" + category + "'"),
              "1");
    // The service keeps a shelf book as its reading record marked "InShelf",
    // with its category, and gives it back as the shelf.
    const std::string record = Query(service,
                                     "select json_extract(record, '$.InShelf') || '|' || "
                                     "json_extract(record, '$.CategoryName') || '|' || "
                                     "json_extract(record, '$.lastchaptertitle') from history "
                                     "where siteid = 'fxutf' and bookid = '2003'");
    EXPECT_EQ(record, "1|" + category + "|" + secondChapter);
}

}  // namespace
}  // namespace Korvane::e2e
