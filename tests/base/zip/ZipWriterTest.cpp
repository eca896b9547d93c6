#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "base/zip/ZRCrc32.h"
#include "base/zip/ZRZip.h"
#include "base/zip/ZRZipBytes.h"
#include "base/zip/ZipTestSupport.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

using namespace ziptest;

// Lists an archive as python's zipfile sees it: one JSON object with the
// result of testzip() and every entry's header fields and data CRC.
const char* kPythonList = R"PY(
import json, sys, zipfile, zlib
with zipfile.ZipFile(sys.argv[1]) as z:
    out = {"bad": z.testzip(), "entries": []}
    for i in z.infolist():
        data = z.read(i)
        out["entries"].append({
            "name": i.filename, "flags": i.flag_bits, "method": i.compress_type,
            "crc": i.CRC, "csize": i.compress_size, "size": i.file_size,
            "made_by": i.create_version | (i.create_system << 8), "needed": i.extract_version,
            "extra": i.extra.hex(), "attr": i.external_attr, "offset": i.header_offset,
            "date": list(i.date_time), "data_crc": zlib.crc32(data), "data_len": len(data)})
print(json.dumps(out))
)PY";

Json::Value PythonList(const TempDir& dir, const fs::path& archive) {
    std::string out;
    EXPECT_EQ(RunPython(dir, kPythonList, {archive.string()}, &out), 0) << out;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(out);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << out;
    return root;
}

class ZipWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DOS times count in local time; pin it so the expected values hold.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    fs::path Source(const std::string& name, const std::string& bytes) {
        fs::path p = dir_ / "src" / name;
        WriteBytes(p, bytes);
        return p;
    }

    TempDir dir_;
};

TEST_F(ZipWriterTest, ArchiveOfMixedEntriesPassesExternalCheckers) {
    struct Case {
        std::string archiveName;  // as given to AddFileToZip
        std::string storedName;   // as it must appear in the archive
        std::string data;
        int method;
        int flags;
    };
    const std::vector<Case> cases = {
        {"mimetype", "mimetype", "application/epub+zip", 8, 2},
        {"OEBPS\\Text\\chapter1.xhtml", "OEBPS/Text/chapter1.xhtml", TextOfSize(300000, 1), 8, 2},
        {"META-INF/container.xml", "META-INF/container.xml", TextOfSize(700, 2), 8, 2},
        {"inner.ZIP", "inner.ZIP", RandomOfSize(40000, 3), 0, 0},
        {"data.tgz", "data.tgz", "not really gzip", 0, 0},
        {"images/cover.jpg", "images/cover.jpg", RandomOfSize(70000, 4), 8, 2},
        {"empty.txt", "empty.txt", "", 8, 2},
        {"zip.d/readme", "zip.d/readme", "a dot in the folder only", 8, 2},
    };
    const fs::path archive = dir_ / "book.epub";
    ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
    ASSERT_NE(zip, nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fs::path src = Source("f" + std::to_string(i), cases[i].data);
        ASSERT_EQ(AddFileToZip(zip, tomel_test::WidePath(fs::path(cases[i].archiveName)),
                               tomel_test::WidePath(src)),
                  kZipOk)
            << cases[i].archiveName;
    }
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);
    EXPECT_EQ(GetZipWriterLastError(), kZipOk);

    std::string out;
    EXPECT_EQ(RunCommand("unzip -t " + Quote(archive.string()), &out), 0) << out;
    EXPECT_EQ(RunCommand("zipinfo -v " + Quote(archive.string()), &out), 0) << out;
    EXPECT_NE(out.find("A subfield with ID 0x5455 (universal time) and 5 data bytes"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("The local extra field has UTC/GMT modification/access/creation times"),
              std::string::npos);

    const std::string bytes = ReadBytes(archive);
    Json::Value list = PythonList(dir_, archive);
    EXPECT_TRUE(list["bad"].isNull()) << list["bad"];
    ASSERT_EQ(list["entries"].size(), cases.size());
    for (Json::ArrayIndex i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Json::Value& e = list["entries"][i];
        SCOPED_TRACE(c.storedName);
        EXPECT_EQ(e["name"].asString(), c.storedName);
        EXPECT_EQ(e["method"].asInt(), c.method);
        EXPECT_EQ(e["flags"].asInt(), c.flags);
        EXPECT_EQ(e["made_by"].asInt(), 0x0B17);
        EXPECT_EQ(e["needed"].asInt(), 20);
        EXPECT_EQ(e["size"].asUInt(), c.data.size());
        EXPECT_EQ(e["data_len"].asUInt(), c.data.size());
        const uint32_t crc = UpdateCrc32(0, c.data.data(), c.data.size());
        EXPECT_EQ(e["crc"].asUInt(), crc);
        EXPECT_EQ(e["data_crc"].asUInt(), crc);
        if (c.method == 0) {
            EXPECT_EQ(e["csize"].asUInt(), c.data.size());
        }
        // Owner may read and write; a regular file.
        EXPECT_EQ(e["attr"].asUInt() & 0xFFFF0000u, 0x81800000u);
        // Central extra: "UT", size 5, flags 7, the modification time.
        const std::string extra = e["extra"].asString();
        ASSERT_EQ(extra.size(), 18u);
        EXPECT_EQ(extra.substr(0, 10), "5554050007");

        // The rewritten local header matches the central one.
        const auto* h = reinterpret_cast<const uint8_t*>(bytes.data()) + e["offset"].asUInt();
        EXPECT_EQ(ReadLe32(h), 0x04034B50u);
        EXPECT_EQ(ReadLe16(h + 6), c.flags);
        EXPECT_EQ(ReadLe32(h + 14), crc);
        EXPECT_EQ(ReadLe32(h + 18), e["csize"].asUInt());
        EXPECT_EQ(ReadLe32(h + 22), c.data.size());
        EXPECT_EQ(ReadLe16(h + 28), 17);
        const uint8_t* x = h + 30 + ReadLe16(h + 26);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(x), 2), "UT");
        EXPECT_EQ(ReadLe16(x + 2), 13);
        EXPECT_EQ(x[4], 7);
        // Same modification time in both forms.
        const uint32_t centralTime = static_cast<uint32_t>(std::stoul(
            extra.substr(16, 2) + extra.substr(14, 2) + extra.substr(12, 2) + extra.substr(10, 2),
            nullptr, 16));
        EXPECT_EQ(ReadLe32(x + 5), centralTime);
    }
    // An empty deflated entry is one empty final block.
    EXPECT_EQ(list["entries"][6]["csize"].asUInt(), 2u);
    EXPECT_EQ(list["entries"][6]["crc"].asUInt(), 0u);
}

TEST_F(ZipWriterTest, PlainStoredEntryHasNoExtraField) {
    // The layout EPUB readers look for: "mimetype" at byte 30, its text at 38.
    const fs::path archive = dir_ / "book.epub";
    ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(AddFileToZip(zip, L"mimetype",
                           tomel_test::WidePath(Source("mimetype", "application/epub+zip")),
                           ZipEntryMode::StoredPlain),
              kZipOk);
    ASSERT_EQ(AddFileToZip(zip, L"OEBPS/text.xhtml",
                           tomel_test::WidePath(Source("text", TextOfSize(5000, 3)))),
              kZipOk);
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);
    const std::string bytes = ReadBytes(archive);
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    EXPECT_EQ(bytes.substr(38, 20), "application/epub+zip");
    EXPECT_EQ(ReadLe16(reinterpret_cast<const uint8_t*>(bytes.data()) + 28), 0);
    Json::Value list = PythonList(dir_, archive);
    ASSERT_EQ(list["entries"].size(), 2u);
    EXPECT_EQ(list["entries"][0]["method"].asInt(), 0);
    EXPECT_EQ(list["entries"][0]["flags"].asInt(), 0);
    EXPECT_EQ(list["entries"][0]["extra"].asString(), "");
    EXPECT_EQ(list["entries"][1]["method"].asInt(), 8);
    EXPECT_EQ(list["entries"][1]["offset"].asUInt(), 58u);
    std::string out;
    EXPECT_EQ(RunCommand("unzip -t " + Quote(archive.string()), &out), 0) << out;
}

TEST_F(ZipWriterTest, PipeSourceAndFailedEntriesKeepTheArchiveSound) {
    // A pipe has no size or attributes: the entry takes the bytes read.
    const fs::path fifo = dir_ / "pipe";
    std::string out;
    ASSERT_EQ(RunCommand("mkfifo " + Quote(fifo.string()), &out), 0) << out;
    const std::string piped = TextOfSize(70000, 9);
    std::thread feeder([&] {
        std::ofstream f(fifo, std::ios::binary);
        f.write(piped.data(), static_cast<std::streamsize>(piped.size()));
    });
    const fs::path archive = dir_ / "sound.zip";
    ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(AddFileToZip(zip, L"piped.txt", tomel_test::WidePath(fifo)), kZipOk);
    feeder.join();
    // A source whose reads fail: the entry fails, the archive goes on.
    EXPECT_EQ(AddFileToZip(zip, L"unreadable.bin", L"/proc/self/mem"), kZipErrorData);
    EXPECT_EQ(AddFileToZip(zip, L"unreadable.zip", L"/proc/self/mem"), kZipErrorData);
    EXPECT_EQ(AddFileToZip(zip, L"after.txt",
                           tomel_test::WidePath(Source("after.txt", "after the failures"))),
              kZipOk);
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);
    EXPECT_EQ(RunCommand("unzip -t " + Quote(archive.string()), &out), 0) << out;
    Json::Value list = PythonList(dir_, archive);
    ASSERT_EQ(list["entries"].size(), 2u);
    EXPECT_EQ(list["entries"][0]["attr"].asUInt(), 0x80000000u);
    EXPECT_EQ(list["entries"][0]["size"].asUInt(), piped.size());
    EXPECT_EQ(list["entries"][0]["data_crc"].asUInt(), UpdateCrc32(0, piped.data(), piped.size()));
    EXPECT_EQ(list["entries"][1]["name"].asString(), "after.txt");

    // Writes that fail: the entry and the closing report it.
    ZRZipHandle* full = CreateZipFile(L"/dev/full");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(
        AddFileToZip(full, L"a.txt", tomel_test::WidePath(Source("a.txt", TextOfSize(40000, 1)))),
        kZipErrorData);
    EXPECT_EQ(CloseZipWriter(full), kZipErrorData);
    EXPECT_EQ(GetZipWriterLastError(), kZipErrorData);
}

TEST_F(ZipWriterTest, EmptyArchiveIsOneEndRecordReadableByEveryone) {
    const fs::path archive = dir_ / "empty.zip";
    ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);
    const std::string bytes = ReadBytes(archive);
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(bytes.substr(0, 4), "PK\x05\x06");
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(ReadLe16(b + 10), 0);   // entries
    EXPECT_EQ(ReadLe32(b + 12), 0u);  // directory size
    EXPECT_EQ(ReadLe32(b + 16), 0u);  // directory offset

    Json::Value list = PythonList(dir_, archive);
    EXPECT_EQ(list["entries"].size(), 0u);

    ZRZipHandle* reader = ZipOpenForRead(tomel_test::WidePath(archive));
    ASSERT_NE(reader, nullptr) << GetZipReaderLastError();
    ZRZipItem item;
    EXPECT_EQ(GetZipItem(reader, -1, &item), kZipOk);
    EXPECT_EQ(item.index, 0);
    EXPECT_EQ(CloseZipReader(reader), kZipOk);
    std::vector<std::wstring> names;
    EXPECT_TRUE(UnzipToFolder(names, tomel_test::WidePath(dir_ / "out") + L"/",
                              tomel_test::WidePath(archive)));
    EXPECT_TRUE(names.empty());
}

TEST_F(ZipWriterTest, TimesComeFromTheSourceAndAreClampedToTheUnixRange) {
    const fs::path recent = Source("recent.txt", "now");
    const fs::path old = Source("old.txt", "1965");
    // 2021-03-04 05:06:08 and 1965-07-08 09:10:12 UTC.
    const int64_t recentTime = 1614834368;
    const int64_t oldTime = -141490188;
    auto setTime = [](const fs::path& p, int64_t t) {
        fs::last_write_time(p, std::chrono::file_clock::from_sys(
                                   std::chrono::system_clock::time_point(std::chrono::seconds(t))));
    };
    setTime(recent, recentTime);
    setTime(old, oldTime);
    const fs::path archive = dir_ / "times.zip";
    ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(AddFileToZip(zip, L"recent.txt", tomel_test::WidePath(recent)), kZipOk);
    ASSERT_EQ(AddFileToZip(zip, L"old.txt", tomel_test::WidePath(old)), kZipOk);
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);

    Json::Value list = PythonList(dir_, archive);
    ASSERT_EQ(list["entries"].size(), 2u);
    const Json::Value& date = list["entries"][0]["date"];
    EXPECT_EQ(date[0].asInt(), 2021);
    EXPECT_EQ(date[1].asInt(), 3);
    EXPECT_EQ(date[2].asInt(), 4);
    EXPECT_EQ(date[3].asInt(), 5);
    EXPECT_EQ(date[4].asInt(), 6);
    EXPECT_EQ(date[5].asInt(), 8);
    // Before 1980 the DOS date is the first one it has.
    EXPECT_EQ(list["entries"][1]["date"][0].asInt(), 1980);

    // The extended timestamps: the real time, and for 1965 the first day of
    // 1970 at the same time of day.
    const std::string bytes = ReadBytes(archive);
    auto localModTime = [&](uint32_t offset) {
        const auto* h = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
        return ReadLe32(h + 30 + ReadLe16(h + 26) + 5);
    };
    EXPECT_EQ(localModTime(list["entries"][0]["offset"].asUInt()), uint32_t(recentTime));
    EXPECT_EQ(localModTime(list["entries"][1]["offset"].asUInt()),
              uint32_t(9 * 3600 + 10 * 60 + 12));

    ZRZipHandle* reader = ZipOpenForRead(tomel_test::WidePath(archive));
    ASSERT_NE(reader, nullptr);
    ZRZipItem item;
    ASSERT_EQ(GetZipItem(reader, 0, &item), kZipOk);
    EXPECT_EQ(item.modificationTime, 116444736000000000ull + uint64_t(recentTime) * 10000000ull);
    CloseZipReader(reader);
}

TEST_F(ZipWriterTest, AttributesTellReadOnlyAndExecutablePrograms) {
    auto program = [](uint32_t headerAt, const char* signature, std::size_t size) {
        std::string b(size, '\0');
        b[0] = 'M';
        b[1] = 'Z';
        for (int i = 0; i < 4; ++i) b[60 + i] = static_cast<char>(headerAt >> (8 * i));
        if (headerAt + 4 <= size) b.replace(headerAt, 4, signature, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::string data;
        bool readOnly;
        bool executable;
    };
    const std::vector<Case> cases = {
        {"pe.exe", program(128, "PE\0\0", 512), false, true},
        {"ne.exe", program(128, "NE\0\0", 512), false, true},
        {"le.exe", program(128, "LE\0\0", 512), false, true},
        {"mz.exe", program(128, "MZ\0\0", 512), false, true},
        {"other.exe", program(128, "XX\0\0", 512), false, false},
        {"header-too-near-end.exe", program(128, "PE\0\0", 180), false, false},
        {"short.exe", "MZ" + std::string(30, '\0'), false, false},
        {"plain.txt", "just text, long enough to be looked at for a header", false, false},
        {"locked.txt", "read-only source", true, false},
    };
    const fs::path archive = dir_ / "attrs.zip";
    ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
    ASSERT_NE(zip, nullptr);
    for (const auto& c : cases) {
        fs::path src = Source(c.name, c.data);
        if (c.readOnly) {
            fs::permissions(
                src, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        }
        ASSERT_EQ(
            AddFileToZip(zip, tomel_test::WidePath(fs::path(c.name)), tomel_test::WidePath(src)),
            kZipOk)
            << c.name;
    }
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);
    Json::Value list = PythonList(dir_, archive);
    ASSERT_EQ(list["entries"].size(), cases.size());
    for (Json::ArrayIndex i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const uint32_t attr = list["entries"][i]["attr"].asUInt();
        EXPECT_EQ(attr & 0x80000000u, 0x80000000u);
        EXPECT_EQ(attr & 0x01000000u, 0x01000000u);
        EXPECT_EQ((attr & 0x00800000u) != 0, !cases[i].readOnly);
        EXPECT_EQ((attr & 0x01u) != 0, cases[i].readOnly);
        EXPECT_EQ((attr & 0x00400000u) != 0, cases[i].executable);
    }
}

TEST_F(ZipWriterTest, FailuresReturnTheirCodes) {
    const fs::path good = Source("good.txt", "good");
    // Sparse: no disk space is used.
    const fs::path huge = Source("huge.bin", "");
    fs::resize_file(huge, 0x100000000ull);
    const fs::path archive = dir_ / "codes.zip";
    ZRZipHandle* zip = CreateZipFile(tomel_test::WidePath(archive));
    ASSERT_NE(zip, nullptr);
    struct Case {
        const char* what;
        std::wstring name;
        std::wstring source;
        int code;
    };
    const std::vector<Case> cases = {
        {"empty name", L"", tomel_test::WidePath(good), kZipErrorArgument},
        // GB18030 holds every character: only a lone surrogate has no form in it.
        {"name outside the ANSI code page", std::wstring(1, static_cast<wchar_t>(0xD800)) + L".txt",
         tomel_test::WidePath(good), kZipErrorArgument},
        {"name longer than 259 bytes", std::wstring(260, L'a'), tomel_test::WidePath(good),
         kZipErrorArgument},
        {"missing source", L"missing.txt", tomel_test::WidePath(dir_ / "nothing-here"),
         kZipErrorOpen},
        {"folder as source", L"folder", tomel_test::WidePath(dir_ / "src"), kZipErrorOpen},
        {"source too large for the format", L"huge.bin", tomel_test::WidePath(huge), kZipErrorOpen},
        {"259 bytes is fine", std::wstring(259, L'b'), tomel_test::WidePath(good), kZipOk},
        {"Chinese name", L"\x7b2c\x4e00\x7ae0.txt", tomel_test::WidePath(good), kZipOk},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddFileToZip(zip, c.name, c.source), c.code) << c.what;
        EXPECT_EQ(GetZipWriterLastError(), c.code) << c.what;
    }
    EXPECT_EQ(AddFileToZip(nullptr, L"a", tomel_test::WidePath(good)), kZipErrorArgument);
    EXPECT_EQ(CloseZipWriter(nullptr), kZipErrorArgument);
    ASSERT_EQ(CloseZipWriter(zip), kZipOk);

    // Only the good entries are in the directory; the Chinese name is GBK.
    std::string out;
    EXPECT_EQ(RunCommand("unzip -t " + Quote(archive.string()), &out), 0) << out;
    ZRZipHandle* reader = ZipOpenForRead(tomel_test::WidePath(archive));
    ASSERT_NE(reader, nullptr);
    ZRZipItem item;
    ASSERT_EQ(GetZipItem(reader, -1, &item), kZipOk);
    EXPECT_EQ(item.index, 2);
    ASSERT_EQ(GetZipItem(reader, 1, &item), kZipOk);
    EXPECT_EQ(item.name, L"\x7b2c\x4e00\x7ae0.txt");
    const std::string bytes = ReadBytes(archive);
    EXPECT_NE(bytes.find("\xb5\xda\xd2\xbb\xd5\xc2.txt"), std::string::npos);

    // A reader handle given to the writer, and back.
    EXPECT_EQ(AddFileToZip(reader, L"x", tomel_test::WidePath(good)), kZipErrorWrongKind);
    EXPECT_EQ(GetZipWriterLastError(), kZipErrorWrongKind);
    EXPECT_EQ(CloseZipWriter(reader), kZipErrorWrongKind);
    EXPECT_EQ(CloseZipReader(reader), kZipOk);

    EXPECT_EQ(CreateZipFile(tomel_test::WidePath(dir_ / "no-such-folder" / "a.zip")), nullptr);
    EXPECT_EQ(GetZipWriterLastError(), kZipErrorOpen);
}

}  // namespace
}  // namespace Korvane
