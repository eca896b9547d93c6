#include "app/preferences/FreeSpaceText.h"

#include "base/Files.h"
#include "base/Strings.h"

namespace Korvane {

std::wstring FreeSpaceText(std::uint64_t freeBytes) {
    struct Unit {
        std::uint64_t size;
        const wchar_t* format;
    };
    static constexpr Unit kUnits[] = {
        {1ull << 30, L"当前目录所在磁盘分区可用空间：%dGB"},
        {1ull << 20, L"当前目录所在磁盘分区可用空间：%dMB"},
        {1ull << 10, L"当前目录所在磁盘分区可用空间：%dKB"},
        {1, L"当前目录所在磁盘分区可用空间：%dB"},
    };
    std::wstring text;
    for (const Unit& unit : kUnits) {
        if (freeBytes >= unit.size || unit.size == 1) {
            FormatString(text, unit.format, static_cast<int>(freeBytes / unit.size));
            break;
        }
    }
    return text;
}

std::wstring FreeSpaceTextOf(const std::wstring& path) {
    if (path.empty() || !IsAbsolutePath(path)) return {};
    std::wstring folder = path;
    while (!DirectoryExists(folder)) {
        const std::wstring parent = GetParentFolder(folder);
        if (parent.empty() || parent == folder) return {};
        folder = parent;
    }
    ZRDriveInfo info;
    if (!GetDriveInfo(folder, info) || !info.valid) return {};
    return FreeSpaceText(info.freeBytes);
}

}  // namespace Korvane
