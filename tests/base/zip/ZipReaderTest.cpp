#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include "base/zip/ZRZip.h"
#include "base/zip/ZipTestSupport.h"
#include "platform/core/FileSystem.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

using namespace ziptest;

fs::path Native(const std::wstring& path) {
    return fs::path(platform::ToNativePath(path));
}

// Builds the fixture archives with python's zipfile in the folder argv[1].
const char* kPythonFixtures = R"PY(
import os, random, sys, zipfile
out = sys.argv[1]
rnd = random.Random(5)
def info(name, attr, method=zipfile.ZIP_DEFLATED, date=(2020, 5, 6, 7, 8, 10)):
    i = zipfile.ZipInfo(name, date_time=date)
    i.external_attr = attr
    i.compress_type = method
    return i

with zipfile.ZipFile(os.path.join(out, "py.zip"), "w") as z:
    z.comment = b"an archive comment PK"
    z.writestr(info("folder/", 0x10 | (0o40755 << 16)), b"")
    z.writestr(info("folder/deflated.txt", 0o100644 << 16), b"chapter text " * 2000)
    z.writestr(info("folder/sub/stored.bin", 0o100644 << 16, zipfile.ZIP_STORED), bytes(rnd.getrandbits(8) for _ in range(5000)))
    z.writestr(info("\u7b2c\u4e00\u7ae0.txt", 0o100644 << 16), "\u6b63\u6587".encode("utf-8"))
    z.writestr(info("no-permissions.txt", 0), b"written on a system without modes")
    z.writestr(info("dos-read-only.txt", 0x21), b"dos read-only")
    z.writestr(info("unix-read-only.txt", 0o100444 << 16), b"unix read-only")
    z.writestr(info("three.bin", 0o100644 << 16, zipfile.ZIP_STORED), b"abc")

with open(os.path.join(out, "py.zip"), "rb") as f:
    body = f.read()
with open(os.path.join(out, "front.zip"), "wb") as f:
    f.write(b"#" * 100 + body)

with zipfile.ZipFile(os.path.join(out, "ten.zip"), "w") as z:
    for n in range(10):
        z.writestr(info("entry%d.txt" % n, 0o100644 << 16), ("entry %d " % n).encode() * (n + 1))

def slip(name, bad):
    with zipfile.ZipFile(os.path.join(out, name), "w") as z:
        z.writestr(info("good.txt", 0o100644 << 16), b"good")
        z.writestr(info(bad, 0o100644 << 16), b"escaped")
slip("parent.zip", "../outside.txt")
slip("nested-parent.zip", "a/../../outside.txt")
slip("backslash.zip", "..\\outside.txt")
slip("absolute.zip", os.path.join(os.path.dirname(out), "outside-abs.txt"))
slip("drive.zip", "C:/outside.txt")
)PY";

class ZipReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        fixtures_ = dir_ / "fixtures";
        fs::create_directories(fixtures_);
        std::string out;
        ASSERT_EQ(RunPython(dir_, kPythonFixtures, {fixtures_.string()}, &out), 0) << out;
    }

    std::wstring Fixture(const std::string& name) const {
        return tomel_test::WidePath(fixtures_ / name);
    }

    static std::set<std::string> Listing(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            names.insert(fs::relative(e.path(), folder).string());
        }
        return names;
    }

    static bool OwnerMayWrite(const fs::path& p) {
        return (fs::status(p).permissions() & fs::perms::owner_write) != fs::perms::none;
    }

    TempDir dir_;
    fs::path fixtures_;
};

TEST_F(ZipReaderTest, ListsAndExtractsAnArchiveMadeByPython) {
    ZRZipHandle* zip = ZipOpenForRead(Fixture("py.zip"));
    ASSERT_NE(zip, nullptr) << GetZipReaderLastError();
    ZRZipItem item;
    ASSERT_EQ(GetZipItem(zip, -1, &item), kZipOk);
    EXPECT_EQ(item.index, 8);
    EXPECT_TRUE(item.name.empty());
    struct Expect {
        std::wstring name;
        uint32_t attributes;
        uint32_t size;
    };
    const std::vector<Expect> expected = {
        {L"folder/", kZipAttrNormal | kZipAttrDirectory, 0},
        {L"folder/deflated.txt", kZipAttrNormal, 26000},
        {L"folder/sub/stored.bin", kZipAttrNormal, 5000},
        {L"\x7b2c\x4e00\x7ae0.txt", kZipAttrNormal, 6},
        {L"no-permissions.txt", kZipAttrNormal, 33},
        {L"dos-read-only.txt", kZipAttrNormal | kZipAttrArchive | kZipAttrReadOnly, 13},
        {L"unix-read-only.txt", kZipAttrNormal | kZipAttrReadOnly, 14},
        {L"three.bin", kZipAttrNormal, 3},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(GetZipItem(zip, i, &item), kZipOk);
        EXPECT_EQ(item.index, i);
        EXPECT_EQ(item.name, expected[i].name);
        EXPECT_EQ(item.attributes, expected[i].attributes);
        EXPECT_EQ(item.uncompressedSize, expected[i].size);
        // No timestamp field: the DOS time, 2020-05-06 07:08:10.
        EXPECT_EQ(item.modificationTime, 116444736000000000ull + 1588748890ull * 10000000ull);
        EXPECT_EQ(item.accessTime, item.modificationTime);
    }
    EXPECT_EQ(CloseZipReader(zip), kZipOk);

    const fs::path target = dir_ / "out";
    std::vector<std::wstring> names;
    ASSERT_TRUE(UnzipToFolder(names, tomel_test::WidePath(target) + L"/", Fixture("py.zip")));
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names[1], tomel_test::WidePath(target) + L"/folder/deflated.txt");
    EXPECT_TRUE(fs::is_directory(target / "folder"));
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "chapter text ";
    EXPECT_EQ(ReadBytes(target / "folder/deflated.txt"), text);
    EXPECT_EQ(fs::file_size(target / "folder/sub/stored.bin"), 5000u);
    EXPECT_EQ(ReadBytes(Native(names[3])), "\xe6\xad\xa3\xe6\x96\x87");
    EXPECT_EQ(ReadBytes(target / "three.bin"), "abc");
    // Read-only only where the entry says so.
    EXPECT_TRUE(OwnerMayWrite(target / "no-permissions.txt"));
    EXPECT_TRUE(OwnerMayWrite(target / "three.bin"));
    EXPECT_FALSE(OwnerMayWrite(target / "dos-read-only.txt"));
    EXPECT_FALSE(OwnerMayWrite(target / "unix-read-only.txt"));
    // The modification time comes from the entry.
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(target / "three.bin"));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count(),
              1588748890);
}

TEST_F(ZipReaderTest, DosTimesAreLocalTimes) {
    // 2020-05-06 07:08:10 in Beijing is 23:08:10 UTC the day before.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    ZRZipHandle* zip = ZipOpenForRead(Fixture("py.zip"));
    ASSERT_NE(zip, nullptr);
    ZRZipItem item;
    ASSERT_EQ(GetZipItem(zip, 7, &item), kZipOk);
    EXPECT_EQ(item.modificationTime,
              116444736000000000ull + (1588748890ull - 8 * 3600) * 10000000ull);
    CloseZipReader(zip);
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST_F(ZipReaderTest, DataInFrontOfTheArchiveIsSkipped) {
    std::vector<std::wstring> names;
    ASSERT_TRUE(
        UnzipToFolder(names, tomel_test::WidePath(dir_ / "front") + L"/", Fixture("front.zip")))
        << GetZipReaderLastError();
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(ReadBytes(dir_ / "front" / "three.bin"), "abc");
}

TEST_F(ZipReaderTest, GoesBackToTheFirstEntryForAnEarlierIndex) {
    ZRZipHandle* zip = ZipOpenForRead(Fixture("ten.zip"));
    ASSERT_NE(zip, nullptr);
    ZRZipItem item;
    for (int index : {7, 5, 5, 9, 0, 3}) {
        ASSERT_EQ(GetZipItem(zip, index, &item), kZipOk);
        EXPECT_EQ(item.name, L"entry" + std::to_wstring(index) + L".txt");
    }
    for (int bad : {10, -2, 1000}) {
        EXPECT_EQ(GetZipItem(zip, bad, &item), kZipErrorArgument);
        EXPECT_EQ(GetZipReaderLastError(), kZipErrorArgument);
    }
    EXPECT_EQ(UnzipItem(zip->reader, 10, tomel_test::WidePath(dir_ / "x")), kZipErrorArgument);
    EXPECT_EQ(GetZipItem(nullptr, 0, &item), kZipErrorArgument);
    EXPECT_EQ(CloseZipReader(zip), kZipOk);
    EXPECT_EQ(CloseZipReader(nullptr), kZipErrorArgument);
}

TEST_F(ZipReaderTest, EntryNamesThatLeaveTheTargetFolderAreRefused) {
    for (const char* name :
         {"parent.zip", "nested-parent.zip", "backslash.zip", "absolute.zip", "drive.zip"}) {
        SCOPED_TRACE(name);
        TempDir parent;
        const fs::path target = parent / "target";
        fs::create_directories(target);
        std::vector<std::wstring> names;
        EXPECT_FALSE(UnzipToFolder(names, tomel_test::WidePath(target) + L"/", Fixture(name)));
        EXPECT_EQ(GetZipReaderLastError(), kZipErrorOpen);
        // The good entry before it was written; nothing else anywhere.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(ReadBytes(target / "good.txt"), "good");
        EXPECT_EQ(Listing(parent.path()), (std::set<std::string>{"target", "target/good.txt"}));
        EXPECT_FALSE(fs::exists(dir_ / "outside-abs.txt"));
        EXPECT_FALSE(fs::exists(dir_ / "outside.txt"));
    }
}

TEST_F(ZipReaderTest, ArchivesMadeByTheZipProgram) {
    const fs::path tree = dir_ / "tree";
    WriteBytes(tree / "a.txt", TextOfSize(100000, 1));
    WriteBytes(tree / "sub" / "deeper" / "b.bin", RandomOfSize(3000, 2));
    WriteBytes(tree / "run.sh", "#!/bin/sh\necho hi\n");
    fs::create_directories(tree / "empty");
    const int64_t stamp = 1500000000;
    fs::last_write_time(tree / "a.txt",
                        std::chrono::file_clock::from_sys(
                            std::chrono::system_clock::time_point(std::chrono::seconds(stamp))));
    std::string out;
    ASSERT_EQ(RunCommand("touch -a -d @1400000000 " + Quote((tree / "a.txt").string()), &out), 0)
        << out;
    ASSERT_EQ(RunCommand("cd " + Quote(dir_.str()) + " && zip -q -r cli.zip tree", &out), 0) << out;

    // zip's timestamp field carries the modification and access times.
    ZRZipHandle* zip = ZipOpenForRead(tomel_test::WidePath(dir_ / "cli.zip"));
    ASSERT_NE(zip, nullptr);
    ZRZipItem item;
    bool seen = false;
    for (int i = 0; GetZipItem(zip, i, &item) == kZipOk; ++i) {
        if (item.name != L"tree/a.txt") continue;
        seen = true;
        EXPECT_EQ(item.modificationTime, 116444736000000000ull + uint64_t(stamp) * 10000000ull);
        EXPECT_EQ(item.accessTime, 116444736000000000ull + 1400000000ull * 10000000ull);
        EXPECT_EQ(item.attributes, kZipAttrNormal);
    }
    EXPECT_TRUE(seen);
    CloseZipReader(zip);

    std::vector<std::wstring> names;
    const fs::path target = dir_ / "cli";
    ASSERT_TRUE(UnzipToFolder(names, tomel_test::WidePath(target) + L"/",
                              tomel_test::WidePath(dir_ / "cli.zip")))
        << GetZipReaderLastError();
    EXPECT_EQ(ReadBytes(target / "tree" / "a.txt"), ReadBytes(tree / "a.txt"));
    EXPECT_EQ(ReadBytes(target / "tree" / "sub" / "deeper" / "b.bin"),
              ReadBytes(tree / "sub" / "deeper" / "b.bin"));
    EXPECT_TRUE(fs::is_directory(target / "tree" / "empty"));
    EXPECT_TRUE(OwnerMayWrite(target / "tree" / "a.txt"));
    // The timestamp field gives the exact second.
    const auto written =
        std::chrono::file_clock::to_sys(fs::last_write_time(target / "tree" / "a.txt"));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count(),
              stamp);

    // A split archive is refused as multi-disk.
    WriteBytes(dir_ / "big.bin", RandomOfSize(200000, 3));
    ASSERT_EQ(RunCommand("cd " + Quote(dir_.str()) + " && zip -q -s 64k split.zip big.bin", &out),
              0)
        << out;
    ASSERT_TRUE(fs::exists(dir_ / "split.z01"));
    EXPECT_EQ(ZipOpenForRead(tomel_test::WidePath(dir_ / "split.zip")), nullptr);
    EXPECT_EQ(GetZipReaderLastError(), kZipErrorBadArchive);
}

TEST_F(ZipReaderTest, OpeningFailures) {
    WriteBytes(dir_ / "garbage.zip", RandomOfSize(5000, 4));
    WriteBytes(dir_ / "tiny.zip", "PK");
    // The directory claims more bytes than lie in front of the end record.
    std::string broken = ReadBytes(fixtures_ / "ten.zip");
    const std::size_t end = broken.rfind("PK\x05\x06");
    broken[end + 12] = '\xFF';
    broken[end + 13] = '\xFF';
    WriteBytes(dir_ / "directory-too-big.zip", broken);
    struct Case {
        const char* name;
        int code;
    };
    for (const Case& c :
         {Case{"missing.zip", kZipErrorOpen}, Case{"garbage.zip", kZipErrorNoEndRecord},
          Case{"tiny.zip", kZipErrorNoEndRecord},
          Case{"directory-too-big.zip", kZipErrorBadArchive}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZipOpenForRead(tomel_test::WidePath(dir_ / c.name)), nullptr);
        EXPECT_EQ(GetZipReaderLastError(), c.code);
        std::vector<std::wstring> names;
        EXPECT_FALSE(UnzipToFolder(names, tomel_test::WidePath(dir_ / "never") + L"/",
                                   tomel_test::WidePath(dir_ / c.name)));
        EXPECT_TRUE(names.empty());
    }
    EXPECT_FALSE(fs::exists(dir_ / "never"));
}

// Damages one entry of ten.zip in place and extracts the whole archive.
class DamagedEntryTest : public ZipReaderTest {
protected:
    // Offset of entry `n`'s local header and of its data.
    void Locate(const std::string& bytes, int n, std::size_t& header, std::size_t& data) {
        header = 0;
        for (int i = 0; i <= n; ++i) {
            header = bytes.find("PK\x03\x04", i == 0 ? 0 : header + 4);
        }
        const auto* h = reinterpret_cast<const uint8_t*>(bytes.data()) + header;
        data = header + 30 + (h[26] | h[27] << 8) + (h[28] | h[29] << 8);
    }
};

TEST_F(DamagedEntryTest, AFailingThirdEntryStopsAfterTheFirstTwo) {
    struct Case {
        const char* what;
        int code;
        std::function<void(std::string&, std::size_t header, std::size_t data)> damage;
    };
    const std::vector<Case> cases = {
        {"deflate data", kZipErrorData,
         [](std::string& b, std::size_t, std::size_t data) {
             b[data] = '\xFF';
             b[data + 1] = '\xFF';
         }},
        {"CRC in both headers", kZipErrorData,
         [](std::string& b, std::size_t header, std::size_t) {
             b[header + 14] ^= 1;
             std::size_t c = b.find("PK\x01\x02");
             for (int i = 0; i < 2; ++i) c = b.find("PK\x01\x02", c + 4);
             b[c + 16] ^= 1;
         }},
        {"local signature", kZipErrorLocalHeader,
         [](std::string& b, std::size_t header, std::size_t) { b[header + 3] = 9; }},
        {"local name length", kZipErrorLocalHeader,
         [](std::string& b, std::size_t header, std::size_t) { b[header + 26] += 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = ReadBytes(fixtures_ / "ten.zip");
        std::size_t header = 0;
        std::size_t data = 0;
        Locate(bytes, 2, header, data);
        c.damage(bytes, header, data);
        const fs::path archive = dir_ / "damaged.zip";
        WriteBytes(archive, bytes);
        const fs::path target = dir_ / ("out-" + std::to_string(&c - cases.data()));
        std::vector<std::wstring> names;
        EXPECT_FALSE(UnzipToFolder(names, tomel_test::WidePath(target) + L"/",
                                   tomel_test::WidePath(archive)));
        EXPECT_EQ(GetZipReaderLastError(), c.code);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[1], tomel_test::WidePath(target) + L"/entry1.txt");
        EXPECT_EQ(ReadBytes(target / "entry1.txt"), "entry 1 entry 1 ");
    }
}

TEST_F(ZipReaderTest, TargetsOfSingleEntries) {
    ZRZipHandle* zip = ZipOpenForRead(Fixture("py.zip"));
    ASSERT_NE(zip, nullptr);
    ZRZipReader* reader = zip->reader;

    // Absolute target: written with the entry's time; its folder must exist.
    const fs::path three = dir_ / "three-copy.bin";
    EXPECT_EQ(UnzipItem(reader, 7, tomel_test::WidePath(three)), kZipOk);
    EXPECT_EQ(ReadBytes(three), "abc");
    EXPECT_EQ(UnzipItem(reader, 7, tomel_test::WidePath(dir_ / "missing" / "deeper" / "three.bin")),
              kZipErrorOpen);

    // A relative target goes below the folder that was current at opening,
    // with its folders made; a directory entry makes the folder it names.
    const std::wstring before = platform::GetCurrentFolder();
    ASSERT_TRUE(platform::SetCurrentFolder(dir_.wstr()));
    ZRZipHandle* relative = ZipOpenForRead(Fixture("py.zip"));
    ASSERT_TRUE(platform::SetCurrentFolder(before));
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(UnzipItem(relative->reader, 2, L"level1/level2/stored.bin"), kZipOk);
    EXPECT_EQ(fs::file_size(dir_ / "level1" / "level2" / "stored.bin"), 5000u);
    EXPECT_EQ(UnzipItem(relative->reader, 0, L"made/by/directory/entry/"), kZipOk);
    EXPECT_TRUE(fs::is_directory(dir_ / "made" / "by" / "directory" / "entry"));
    EXPECT_EQ(CloseZipReader(relative), kZipOk);
    EXPECT_EQ(CloseZipReader(zip), kZipOk);
}

TEST_F(ZipReaderTest, ReadsBackWhatTheWriterWrote) {
    struct Source {
        std::wstring name;
        std::string data;
    };
    const std::vector<Source> sources = {
        {L"mimetype", "application/epub+zip"},
        {L"OEBPS/\x7b2c\x4e00\x7ae0.xhtml", TextOfSize(400000, 7)},
        {L"OEBPS/Images/cover.jpg", RandomOfSize(90000, 8)},
        {L"pack.zip", RandomOfSize(1000, 9)},
        {L"empty", ""},
    };
    const fs::path archive = dir_ / "round.zip";
    ZRZipHandle* writer = CreateZipFile(tomel_test::WidePath(archive));
    ASSERT_NE(writer, nullptr);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const fs::path src = dir_ / "src" / std::to_string(i);
        WriteBytes(src, sources[i].data);
        ASSERT_EQ(AddFileToZip(writer, sources[i].name, tomel_test::WidePath(src)), kZipOk);
    }
    ASSERT_EQ(CloseZipWriter(writer), kZipOk);
    std::vector<std::wstring> names;
    const fs::path target = dir_ / "round";
    ASSERT_TRUE(
        UnzipToFolder(names, tomel_test::WidePath(target) + L"/", tomel_test::WidePath(archive)))
        << GetZipReaderLastError();
    ASSERT_EQ(names.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(names[i], tomel_test::WidePath(target) + L"/" + sources[i].name);
        EXPECT_TRUE(ReadBytes(Native(names[i])) == sources[i].data) << i;
    }
}

// Archives whose entries say less than their data holds, and honest ones
// that unpack to much more than they weigh.
const char* kPythonSizeFixtures = R"PY(
import os, struct, sys, zipfile, zlib
out = sys.argv[1]
MiB = 1 << 20

def info(name, method):
    i = zipfile.ZipInfo(name, date_time=(2020, 5, 6, 7, 8, 10))
    i.external_attr = 0o100644 << 16
    i.compress_type = method
    return i

# Sets the declared size and CRC of the only entry in both headers.
def declare(path, size, data):
    b = bytearray(open(path, "rb").read())
    crc = zlib.crc32(data[:size]) & 0xffffffff
    struct.pack_into("<I", b, 14, crc)
    struct.pack_into("<I", b, 22, size)
    c = b.find(b"PK\x01\x02")
    struct.pack_into("<I", b, c + 16, crc)
    struct.pack_into("<I", b, c + 24, size)
    open(path, "wb").write(b)

def lying(name, method, data, size):
    path = os.path.join(out, name)
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(info("entry.bin", method), data)
    declare(path, size, data)

lying("deflated-longer.zip", zipfile.ZIP_DEFLATED, bytes(16 * MiB), 1000)
lying("deflated-one-more.zip", zipfile.ZIP_DEFLATED, b"x" * 1001, 1000)
lying("stored-longer.zip", zipfile.ZIP_STORED, b"y" * 5000, 1000)
lying("deflated-exact.zip", zipfile.ZIP_DEFLATED, bytes(1000), 1000)

with zipfile.ZipFile(os.path.join(out, "zeros.zip"), "w") as z:
    for n in range(3):
        z.writestr(info("zeros%d.bin" % n, zipfile.ZIP_DEFLATED), bytes(2 * MiB))
)PY";

class ZipSizeTest : public ZipReaderTest {
protected:
    void SetUp() override {
        ZipReaderTest::SetUp();
        std::string out;
        ASSERT_EQ(RunPython(dir_, kPythonSizeFixtures, {fixtures_.string()}, &out), 0) << out;
    }
    // Bytes of every file below a folder.
    static uintmax_t BytesBelow(const fs::path& folder) {
        uintmax_t total = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file()) total += it->file_size();
        }
        return total;
    }
};

// An entry whose data goes on past its declared size (the CRC of the
// declared part matching) is a bomb in disguise: writing stops at the
// declared size and the entry fails.
TEST_F(ZipSizeTest, AnEntryNeverWritesPastItsDeclaredSize) {
    struct Case {
        const char* archive;
        bool ok;
    };
    const Case cases[] = {
        {"deflated-longer.zip", false},
        {"deflated-one-more.zip", false},
        {"stored-longer.zip", false},
        {"deflated-exact.zip", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        ZRZipHandle* zip = ZipOpenForRead(Fixture(c.archive));
        ASSERT_NE(zip, nullptr);
        ZRZipItem item;
        ASSERT_EQ(GetZipItem(zip, 0, &item), kZipOk);
        EXPECT_EQ(item.uncompressedSize, 1000u);
        const fs::path target = dir_ / (std::string(c.archive) + ".out");
        EXPECT_EQ(UnzipItem(zip->reader, 0, tomel_test::WidePath(target)),
                  c.ok ? kZipOk : kZipErrorData);
        EXPECT_LE(fs::file_size(target), 1000u);
        EXPECT_EQ(CloseZipReader(zip), kZipOk);
    }
}

// Three entries of 2 MiB of zeros (a few KiB of archive): bounds below the
// archive's sizes refuse it before anything is written; bounds at its sizes
// take it.
TEST_F(ZipSizeTest, BoundsOnTheUnpackedSizeRefuseTheWholeArchive) {
    constexpr uint64_t kMiB = 1 << 20;
    ASSERT_LT(fs::file_size(fixtures_ / "zeros.zip"), 64 * 1024u);
    struct Case {
        const char* what;
        ZRUnzipLimits limits;
        bool ok;
    };
    const Case cases[] = {
        {"no bounds", {}, true},
        {"each entry at its bound", {2 * kMiB, 6 * kMiB}, true},
        {"an entry past its bound", {2 * kMiB - 1, 100 * kMiB}, false},
        {"the total past its bound", {4 * kMiB, 5 * kMiB}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir_ / ("zeros-" + std::to_string(&c - cases));
        std::vector<std::wstring> names;
        EXPECT_EQ(UnzipToFolder(names, tomel_test::WidePath(target) + L"/", Fixture("zeros.zip"),
                                c.limits),
                  c.ok);
        EXPECT_EQ(names.size(), c.ok ? 3u : 0u);
        EXPECT_EQ(BytesBelow(target), c.ok ? 6 * kMiB : 0u);
        if (!c.ok) {
            EXPECT_EQ(GetZipReaderLastError(), kZipErrorData);
        }
    }
}

}  // namespace
}  // namespace Korvane
