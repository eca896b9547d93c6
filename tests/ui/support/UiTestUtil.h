// Helpers shared by the UI framework tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace Korvane::uitest {

// A fresh folder under the system temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() /
                    ("tomel-ui-" + std::to_string(rd()) + "-" + std::to_string(rd()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::wstring File(const std::string& name) const { return tomel_test::WidePath(path_ / name); }

    std::wstring Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return File(name);
    }

private:
    std::filesystem::path path_;
};

}  // namespace Korvane::uitest

namespace Korvane::uitest {

// Encodes straight (not premultiplied) 0xAARRGGBB pixels as a PNG file.
void WritePng(const std::wstring& path, int width, int height,
              const std::vector<std::uint32_t>& argb);
std::vector<unsigned char> EncodePng(int width, int height, const std::vector<std::uint32_t>& argb);

}  // namespace Korvane::uitest
