#include "ExportTestWorld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "DownloadSignals.h"
#include "base/Strings.h"
#include "base/ZREvent.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "sites/MCSiteManager.h"
#include "sites/ZRStoryDownLoad.h"
#include "sites/ZRStoryExportHTML.h"
#include "support/EpubCheck.h"

namespace Korvane::exporttest {

namespace fs = std::filesystem;

std::wstring W(const std::string& utf8) {
    return Utf8StringToWide(utf8);
}

std::string U(const std::wstring& wide) {
    return WideToUtf8(wide);
}

ExportTestWorld& World() {
    static ExportTestWorld* world = [] {
        auto* w = new ExportTestWorld;
        char tmpl[] = "/tmp/tomel-export-XXXXXX";
        w->root = mkdtemp(tmpl);
        static std::string root = w->root;
        std::atexit([] {
            std::error_code ec;
            fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(root, ec);
        });
        const std::string data = w->root + "/data";
        fs::create_directories(data);
        fs::create_directories(w->root + "/run");
        fs::create_directories(w->root + "/tmp");
        setenv("TOMEL_DATA_DIR", data.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (w->root + "/run").c_str(), 1);
        // The exporters' private work folders land here, where the tests
        // can see that none is left behind.
        setenv("TMPDIR", (w->root + "/tmp").c_str(), 1);
        setenv("TOMEL_PRODUCT_SITE", "https://www.example.com", 1);
        w->downloadDir = W(data) + L"/Book/";
        w->sites.Start();
        const std::string db = data + "/idata.dll";
        fixtures::FixtureSites::WriteSiteTable(db, w->sites.Rules());
        MCBookDataBase& base = MCBookDataBase::Instance();
        base.Open(W(db));
        base.EnsureTables();
        MCSiteManager::Instance().LoadRules();
        return w;
    }();
    return *world;
}

bool DownloadFixtureBook(const std::string& siteId, const std::string& bookId) {
    World();
    fixtures::DownloadSignals listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    downloader.Start(W(bookId), W(siteId));
    if (listener.saved.Wait(60000) != kZRWaitObject0) return false;
    downloader.StartThread(W(siteId), W(bookId), kReaderNormal, 0);
    return listener.finished.Wait(240000) == kZRWaitObject0;
}

std::wstring AddBook(const BookSpec& book) {
    World();
    MCBookDataBase& db = MCBookDataBase::Instance();
    const std::wstring site = W(book.siteId);
    const std::wstring story = W(book.storyId);
    const std::wstring key = MakeBookKey(site, story);
    std::error_code ec;
    fs::remove_all(U(World().downloadDir + key), ec);

    MCBookRecord record;
    record.ID = key;
    record.SiteID = site;
    record.StoryID = story;
    record.SiteName = L"手工书站";
    record.StoryName = W(book.title);
    record.StoryAuthor = W(book.author);
    record.StoryIntro = W(book.intro);
    record.InShelf = 1;
    db.SaveBook(record);
    {
        MCAddChapterTransaction transaction(db);
        db.DeleteBookChapters(site, story);
        int position = 0;
        for (const ChapterSpec& chapter : book.chapters) {
            db.SaveChapter(site, story, W(chapter.id), L"", W(chapter.name), L"", position++);
        }
        transaction.End();
    }

    ZRStoryExportHTML writer;
    writer.SetBookKey(key);
    const std::wstring folder = writer.BookFolder();
    for (const ChapterSpec& chapter : book.chapters) {
        if (!chapter.cached) continue;
        std::wstring html = W(chapter.html);
        int n = 0;
        for (const std::string& bytes : chapter.images) {
            const std::wstring address = L"http://images.example/" + site + L"/" + W(chapter.id) +
                                         L"/" + std::to_wstring(++n) + L".png";
            html += L"<div align=\"center\"><img src=\"" + writer.WriteImage(bytes, address) +
                    L"\"></div>\r\n";
        }
        writer.WriteChapterPage(W(chapter.id), W(book.author), W(chapter.name), html, L"手工书站");
    }
    if (!book.cover.empty()) WriteBytes(folder + L"cover.jpg", book.cover);
    return folder;
}

std::wstring NewFolder(const std::string& name) {
    static int counter = 0;
    const std::string path = World().root + "/out/" + name + "-" + std::to_string(++counter);
    fs::create_directories(path);
    return W(path) + L"/";
}

int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(U(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(U(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ZipEntries(const std::wstring& path) {
    std::string out;
    RunCommand("python3 -c " +
                   Quote("import sys, zipfile\n"
                         "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                         "    print(i.filename, i.compress_type)\n") +
                   " " + Quote(U(path)),
               &out);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ZipEntry(const std::wstring& path, const std::string& name) {
    std::string out;
    RunCommand(
        "python3 -c " +
            Quote("import sys, zipfile\n"
                  "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n") +
            " " + Quote(U(path)) + " " + Quote(name),
        &out);
    return out;
}

std::string EpubCheck(const std::wstring& path, bool* ok) {
    std::string out;
    const int status = RunCommand(tomel_test::EpubCheckCommand(Quote(U(path))), &out);
    *ok = status == 0 && out.find("WARNING") == std::string::npos &&
          out.find("ERROR") == std::string::npos && out.find("FATAL") == std::string::npos;
    return out;
}

std::string JpegBytes() {
    std::string out;
    RunCommand("convert -size 24x32 gradient:'#3060a0-#f0f0f0' jpg:- 2>/dev/null", &out);
    return out;
}

}  // namespace Korvane::exporttest
