// Archives written byte by byte for the pack tests, so that a test can make
// any archive, hostile ones included, and a temporary folder per test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/Strings.h"

namespace tomel_test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Raw deflate of the whole data.
inline std::string DeflateBytes(const std::string& data) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A ZIP archive of stored (or deflated) entries, names as given.
inline std::string MakeZip(const ZipEntries& entries, bool deflated = false) {
    auto le16 = [](std::string& o, unsigned v) {
        o += static_cast<char>(v & 0xFF);
        o += static_cast<char>((v >> 8) & 0xFF);
    };
    auto le32 = [&](std::string& o, uint32_t v) {
        le16(o, v & 0xFFFF);
        le16(o, v >> 16);
    };
    std::string out, directory;
    for (const auto& [name, data] : entries) {
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t size = static_cast<uint32_t>(data.size());
        const std::string stored = deflated ? DeflateBytes(data) : data;
        const uint32_t storedSize = static_cast<uint32_t>(stored.size());
        const unsigned method = deflated ? 8u : 0u;
        const unsigned needed = deflated ? 20u : 10u;
        le32(out, 0x04034b50);
        for (unsigned v : {needed, 0u, method, 0u, 0x21u}) le16(out, v);
        le32(out, crc);
        le32(out, storedSize);
        le32(out, size);
        le16(out, static_cast<unsigned>(name.size()));
        le16(out, 0);
        out += name + stored;
        le32(directory, 0x02014b50);
        for (unsigned v : {20u, needed, 0u, method, 0u, 0x21u}) le16(directory, v);
        le32(directory, crc);
        le32(directory, storedSize);
        le32(directory, size);
        le16(directory, static_cast<unsigned>(name.size()));
        for (int i = 0; i < 4; ++i) le16(directory, 0);
        le32(directory, 0x20);
        le32(directory, offset);
        directory += name;
    }
    const uint32_t start = static_cast<uint32_t>(out.size());
    out += directory;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, static_cast<unsigned>(entries.size()));
    le16(out, static_cast<unsigned>(entries.size()));
    le32(out, static_cast<uint32_t>(directory.size()));
    le32(out, start);
    le16(out, 0);
    return out;
}

// A pack of a version with the given assets (entry name, bytes).
inline std::string MakePack(const std::string& version, ZipEntries assets, bool deflated = false) {
    assets.insert(assets.begin(), {"version", version});
    return MakeZip(assets, deflated);
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder for one test; its paths as wide text with a trailing '/'.
class PackFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tomel-pack-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        std::filesystem::create_directories(dir_ / "program");
        std::filesystem::create_directories(dir_ / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path Program() const { return dir_ / "program"; }
    std::filesystem::path Data() const { return dir_ / "data"; }
    static std::wstring Wide(const std::filesystem::path& p, bool folder = false) {
        return Korvane::Utf8StringToWide(p.string() + (folder ? "/" : ""));
    }
    std::filesystem::path dir_;
};

}  // namespace tomel_test
