// Paths of the tests as the program sees them. Wide paths go through the
// platform layer's conversion (UTF-8 on disk): the C++ library's own
// conversion of wide text needs a global locale, which neither the program
// nor the tests set, and fails on a folder with a Chinese name.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/FileSystem.h"

namespace tomel_test {

inline std::wstring WidePath(const std::filesystem::path& path) {
    return Korvane::platform::FromNativePath(path.string());
}

inline std::filesystem::path NativePath(const std::wstring& path) {
    return std::filesystem::path(Korvane::platform::ToNativePath(path));
}

}  // namespace tomel_test
