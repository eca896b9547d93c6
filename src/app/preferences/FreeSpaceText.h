// The free-space line of the settings dialog: how much the file system
// holding the download folder has left, in the largest unit that is whole.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane {

// "当前目录所在磁盘分区可用空间：%dGB" (or MB, KB, B): the free bytes
// divided by the largest of 2^30, 2^20, 2^10 they reach, truncated.
std::wstring FreeSpaceText(std::uint64_t freeBytes);

// The line for the folder `path`, measured at its nearest existing folder
// (a folder still to be made counts on the disk it will be made on). Empty
// for a text that is not an absolute path or when nothing can be measured.
std::wstring FreeSpaceTextOf(const std::wstring& path);

}  // namespace Korvane
