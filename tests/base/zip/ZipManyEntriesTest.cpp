// Entries added many at once (compressed on worker threads) and the ordered
// worker pool under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "base/zip/ZROrderedWork.h"
#include "base/zip/ZRZip.h"
#include "base/zip/ZipTestSupport.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

using namespace ziptest;

class ZipManyEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        // More entries than the workers keep waiting, of every kind the
        // writer tells apart.
        sources_.push_back(Add("mimetype", "application/epub+zip", ZipEntryMode::StoredPlain));
        sources_.push_back(Add("OEBPS\\big.html", TextOfSize(300000, 1)));
        sources_.push_back(Add("inner.ZIP", RandomOfSize(40000, 2)));
        sources_.push_back(Add("empty.txt", ""));
        sources_.push_back(Add("images/i1.jpg", RandomOfSize(70000, 3)));
        for (int i = 0; i < 60; ++i) {
            sources_.push_back(Add("OEBPS/" + std::to_string(i) + ".html",
                                   TextOfSize(1000 + 997 * static_cast<unsigned>(i), 10 + i)));
        }
        // Read once, so that the access times the entries carry stay put:
        // the file system sets them at a read while they are no later than
        // the last write, and its clock moves in ticks of some milliseconds,
        // so the read comes a few ticks after the writes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const auto& entry : fs::directory_iterator(dir_ / "src"))
            (void)ReadBytes(entry.path());
    }

    ZRZipSource Add(const std::string& name, const std::string& bytes,
                    ZipEntryMode mode = ZipEntryMode::ByName) {
        const fs::path p = dir_ / "src" / ("f" + std::to_string(sources_.size()));
        WriteBytes(p, bytes);
        std::string stored = name;
        std::replace(stored.begin(), stored.end(), '\\', '/');
        names_.push_back(stored);
        return {tomel_test::WidePath(fs::path(name)), tomel_test::WidePath(p), mode};
    }

    // The names python's zipfile finds in an archive that tests sound.
    std::vector<std::string> SoundEntries(const fs::path& archive) {
        std::string out;
        EXPECT_EQ(RunPython(dir_,
                            "import sys, zipfile\n"
                            "z = zipfile.ZipFile(sys.argv[1])\n"
                            "assert z.testzip() is None\n"
                            "print('\\n'.join(z.namelist()))\n",
                            {archive.string()}, &out),
                  0)
            << out;
        std::vector<std::string> names;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) names.push_back(line);
        }
        return names;
    }

    // The names the first `count` sources take in an archive.
    std::vector<std::string> Names(std::size_t count) const {
        return {names_.begin(), names_.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    TempDir dir_;
    std::vector<ZRZipSource> sources_;
    std::vector<std::string> names_;
};

TEST_F(ZipManyEntriesTest, ManyAtOnceWriteTheBytesOfOneAfterAnother) {
    const fs::path one = dir_ / "one.zip";
    const fs::path many = dir_ / "many.zip";
    ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(one));
    ASSERT_NE(zip, nullptr);
    for (const ZRZipSource& s : sources_) {
        ASSERT_EQ(AddFileToZip(zip, s.archiveName, s.sourcePath, s.mode), kZipOk);
    }
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);

    zip = CreateZipFile(tomel_test::WidePath(many));
    ASSERT_NE(zip, nullptr);
    // An entry added alone before and after the many keeps its place.
    ASSERT_EQ(AddFilesToZip(zip, {sources_.begin(), sources_.begin() + 1}), kZipOk);
    ASSERT_EQ(AddFilesToZip(zip, {sources_.begin() + 1, sources_.end() - 1}), kZipOk);
    ASSERT_EQ(AddFileToZip(zip, sources_.back().archiveName, sources_.back().sourcePath), kZipOk);
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);

    const std::string bytes = ReadBytes(many);
    EXPECT_EQ(bytes.size(), ReadBytes(one).size());
    EXPECT_TRUE(bytes == ReadBytes(one));
    EXPECT_EQ(SoundEntries(many), Names(sources_.size()));
    std::string out;
    EXPECT_EQ(RunCommand("unzip -tq " + Quote(many.string()), &out), 0) << out;
}

TEST_F(ZipManyEntriesTest, AFailedEntryOrAStopEndsTheRunAndKeepsTheEntriesBefore) {
    {
        // A source that cannot be opened: its code, the entries before it.
        auto sources = sources_;
        sources[7].sourcePath = tomel_test::WidePath(dir_ / "missing");
        const fs::path archive = dir_ / "failed.zip";
        ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
        ASSERT_NE(zip, nullptr);
        EXPECT_EQ(AddFilesToZip(zip, sources), kZipErrorOpen);
        EXPECT_EQ(GetZipWriterLastError(), kZipErrorOpen);
        ASSERT_EQ(CloseZipWriter(zip), kZipOk);
        EXPECT_EQ(SoundEntries(archive), Names(7));
    }
    {
        // Stopped by the caller while the workers are busy: a sound archive
        // of the entries written before the stop.
        const fs::path archive = dir_ / "stopped.zip";
        ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
        ASSERT_NE(zip, nullptr);
        std::atomic<int> checks{0};
        EXPECT_EQ(AddFilesToZip(zip, sources_, [&] { return ++checks > 20; }), kZipErrorData);
        ASSERT_EQ(CloseZipWriter(zip), kZipOk);
        const auto names = SoundEntries(archive);
        EXPECT_LT(names.size(), 20u);
        EXPECT_EQ(names, Names(names.size()));
    }
    // Handles it cannot take.
    EXPECT_EQ(AddFilesToZip(nullptr, sources_), kZipErrorArgument);
    ZRZipHandle reader;
    reader.kind = kZipReaderKind;
    EXPECT_EQ(AddFilesToZip(&reader, sources_), kZipErrorWrongKind);
}

TEST(OrderedWork, ResultsComeInOrderAndAnEarlyEndProducesNoMore) {
    constexpr std::size_t kCount = 200;
    const auto uneven = [](std::size_t i) {
        // Later pieces finish first now and then.
        if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        return i * i;
    };
    std::vector<std::size_t> seen;
    EXPECT_TRUE(RunInOrder<std::size_t>(kCount, uneven, [&](std::size_t i, std::size_t& r) {
        EXPECT_EQ(r, i * i);
        seen.push_back(i);
        return true;
    }));
    ASSERT_EQ(seen.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(seen[i], i);

    struct Case {
        const char* what;
        std::size_t endAt;  // the consume or the produce that ends the run
        bool byConsume;
        bool byThrow;
        bool byStop;
    };
    const Case cases[] = {
        {"consume says no", 10, true, false, false},
        {"produce throws", 10, false, true, false},
        {"stop", 10, false, false, true},
    };
    const std::size_t ahead = 4 * OrderedWorkThreads(kCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<std::size_t> produced{0};
        std::atomic<bool> stopped{false};
        std::size_t consumed = 0;
        const bool whole = RunInOrder<std::size_t>(
            kCount,
            [&](std::size_t i) {
                ++produced;
                if (c.byThrow && i == c.endAt) throw std::runtime_error("no");
                return i;
            },
            [&](std::size_t i, std::size_t&) {
                ++consumed;
                if (c.byStop && i == c.endAt) stopped = true;
                return !(c.byConsume && i == c.endAt);
            },
            [&] { return stopped.load(); });
        EXPECT_FALSE(whole);
        EXPECT_LE(consumed, c.endAt + 1);
        EXPECT_GE(consumed, c.endAt);
        // Nothing is produced more than the waiting room ahead of the end.
        EXPECT_LE(produced.load(), c.endAt + 1 + ahead);
    }
    EXPECT_TRUE(RunInOrder<int>(
        0, [](std::size_t) { return 0; }, [](std::size_t, int&) { return true; }));
}

}  // namespace
}  // namespace Korvane
