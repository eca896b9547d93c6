#include "platform/core/Folders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/core/FileSystem.h"

namespace Korvane::platform {

namespace {

std::wstring Env(const char* name) {
    const char* value = getenv(name);
    return value == nullptr ? std::wstring() : FromNativePath(value);
}

std::wstring WithoutTrailingSlashes(std::wstring path) {
    while (path.size() > 1 && path.back() == L'/') {
        path.pop_back();
    }
    return path;
}

// Creates the folder when missing and checks that it is ours alone.
bool PrivateFolder(const std::wstring& path) {
    std::string native = ToNativePath(path);
    mkdir(native.c_str(), 0700);
    struct stat st {};
    return lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

std::wstring DataFolder() {
    std::wstring own = Env("TOMEL_DATA_DIR");
    if (!own.empty()) {
        return WithoutTrailingSlashes(MakeAbsolutePath(own));
    }
    // The XDG rules ignore relative values.
    std::wstring dataHome = Env("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome[0] == L'/') {
        return WithoutTrailingSlashes(dataHome) + L"/qelvo";
    }
    std::wstring home = Env("HOME");
    if (!home.empty() && home[0] == L'/') {
        return WithoutTrailingSlashes(home) + L"/.local/share/qelvo";
    }
    return {};
}

bool EnsureDataFolder() {
    std::wstring folder = DataFolder();
    if (folder.empty()) {
        return false;
    }
    if (IsDirectory(folder)) {
        return true;
    }
    std::wstring parent = folder.substr(0, folder.rfind(L'/'));
    if (!parent.empty() && !MakeDirectoryTree(parent, 0755)) {
        return false;
    }
    MakeDirectory(folder, 0700);
    return IsDirectory(folder);
}

std::wstring ProgramFolder() {
    std::wstring exe = ExecutablePath();
    std::wstring::size_type slash = exe.rfind(L'/');
    if (slash == std::wstring::npos) {
        return {};
    }
    return slash == 0 ? std::wstring(L"/") : exe.substr(0, slash);
}

std::wstring RuntimeFolder() {
    std::wstring runtime = Env("XDG_RUNTIME_DIR");
    std::wstring folder;
    if (!runtime.empty() && runtime[0] == L'/' && IsDirectory(runtime)) {
        folder = WithoutTrailingSlashes(runtime) + L"/qelvo";
    } else {
        folder = L"/tmp/qelvo-" + std::to_wstring(geteuid());
    }
    return PrivateFolder(folder) ? folder : std::wstring();
}

namespace {

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs file: a quoted path,
// "$HOME/..." or absolute. Empty when the file has none.
std::wstring DesktopFromUserDirs(const std::wstring& file, const std::wstring& home) {
    std::ifstream in(ToNativePath(file));
    std::string line;
    std::string value;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 16, "XDG_DESKTOP_DIR=") != 0) {
            continue;
        }
        value = line.substr(start + 16);
    }
    while (!value.empty() &&
           (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
        value.pop_back();
    }
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    std::wstring path;
    if (value.compare(0, 5, "$HOME") == 0) {
        if (home.empty()) return {};
        path = home + FromNativePath(value.substr(5));
    } else if (!value.empty() && value.front() == '/') {
        path = FromNativePath(value);
    }
    return WithoutTrailingSlashes(path);
}

bool IsFolder(const std::wstring& path) {
    struct stat st {};
    return !path.empty() && stat(ToNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::wstring DesktopFolder() {
    const std::wstring home = WithoutTrailingSlashes(Env("HOME"));
    std::wstring config = Env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + L"/.config";
    if (!config.empty()) {
        const std::wstring desktop =
            DesktopFromUserDirs(WithoutTrailingSlashes(config) + L"/user-dirs.dirs", home);
        // xdg-user-dir gives the home folder for a desktop set to it.
        if (IsFolder(desktop)) return desktop;
    }
    return home;
}

}  // namespace Korvane::platform
