// fuzz-options: -max_len=8192 -timeout=20
// The archive reader on arbitrary bytes: open, list every entry, extract
// everything into a scratch folder. Nothing may crash or leave the folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/zip/ZRZip.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() /
                     ("tomel-fuzz-zip-" + std::to_string(std::random_device{}()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path archive = Scratch() / "input.zip";
    const fs::path target = Scratch() / "out";
    {
        std::ofstream f(archive, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (Korvane::ZRZipHandle* zip = Korvane::ZipOpenForRead(archive.wstring())) {
        Korvane::ZRZipItem item;
        if (Korvane::GetZipItem(zip, -1, &item) == Korvane::kZipOk) {
            const int count = std::min(item.index, 64);
            for (int i = count - 1; i >= 0; --i) Korvane::GetZipItem(zip, i, &item);
        }
        Korvane::CloseZipReader(zip);
    }
    std::vector<std::wstring> names;
    Korvane::UnzipToFolder(names, target.wstring() + L"/", archive.wstring());
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(target, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(target, ec);
    return 0;
}
