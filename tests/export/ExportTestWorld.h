// The export tests' world: a data folder with a real book database, the
// fixture novel sites on 127.0.0.1, books downloaded from them by the site
// engine, hand-made books written by the engine's own cache-page writer,
// and the outside checkers (epubcheck, python's zipfile, iconv).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FixtureSites.h"

namespace Korvane::exporttest {

struct ExportTestWorld {
    fixtures::FixtureSites sites;
    std::string root;          // temporary folder of the whole run
    std::wstring downloadDir;  // ends with '/'
};

// Set up on first use.
ExportTestWorld& World();

std::wstring W(const std::string& utf8);
std::string U(const std::wstring& wide);

// Downloads a fixture book through the site engine (chapter list, chapter
// pages, images, cover); false when it does not finish in time.
bool DownloadFixtureBook(const std::string& siteId, const std::string& bookId);

// One chapter of a hand-made book. `html` is the chapter text as a site
// gives it; with `cached` false no cache page is written. Each entry of
// `images` is stored in the book folder by the engine's image writer and
// put into the text as an img element with the path the engine gives.
struct ChapterSpec {
    ChapterSpec(std::string id, std::string name, std::string html, bool cached = true,
                std::vector<std::string> images = {})
        : id(std::move(id)),
          name(std::move(name)),
          html(std::move(html)),
          cached(cached),
          images(std::move(images)) {}

    std::string id;
    std::string name;
    std::string html;
    bool cached = true;
    std::vector<std::string> images;  // image bytes
};

struct BookSpec {
    std::string siteId;
    std::string storyId;
    std::string title;
    std::string author;
    std::string intro;
    std::vector<ChapterSpec> chapters;
    std::string cover;  // bytes of cover.jpg; none when empty
};

// Writes the book's rows and cache pages (replacing an earlier book of the
// same ids) and returns its folder.
std::wstring AddBook(const BookSpec& book);

// A fresh empty folder under the run's temporary folder, ending with '/'.
std::wstring NewFolder(const std::string& name);

// Runs a shell command; its exit status, and its standard output in *out.
int RunCommand(const std::string& command, std::string* out = nullptr);

// Single-quoted for the shell.
std::string Quote(const std::string& text);

std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);

// Entries of a ZIP file as python's zipfile lists them: "name method" per
// entry, method 0 stored, 8 deflated.
std::vector<std::string> ZipEntries(const std::wstring& path);
// One entry's bytes (python's zipfile).
std::string ZipEntry(const std::wstring& path, const std::string& name);

// epubcheck's report; *ok tells that it found neither errors nor warnings.
std::string EpubCheck(const std::wstring& path, bool* ok);

// A small JPEG made by ImageMagick.
std::string JpegBytes();

}  // namespace Korvane::exporttest
