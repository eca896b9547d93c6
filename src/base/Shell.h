// How the main program talks to the desktop: starting programs, opening
// addresses in the browser, the autostart setting, the sections of INI
// files, the list of ignored program versions and two more settings of
// "set.ini", the version of our own programs, and the serial number of the
// first fixed disk.
//
// On Linux programs are always started with an argument vector, never
// through a shell. There is no elevation ("runas" starts the program
// plainly) and the browser's start page cannot be set. The registry's Run
// value is an XDG autostart entry; no other registry key exists here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

namespace platform {
class ChildProcess;
}

// ---- Shell ----

// Splits a parameter text by the Windows rules: blanks separate, double
// quotes group, 2n backslashes before a quote give n and the quote counts,
// 2n+1 give n and a literal quote, "" inside quotes is a literal quote.
std::vector<std::wstring> SplitCommandLineArguments(const std::wstring& parameters);

// Starts `file` with `parameters` split as above. The verb is "open", "runas"
// or empty (all start the program); a file that is not an executable cannot
// be started. With a non-null `process` the started program is handed back.
bool ShellExecuteProgram(platform::ChildProcess* process, const std::wstring& verb,
                         const std::wstring& file, const std::wstring& parameters);

// Starts a program without waiting. Elevation does not exist here: the
// program runs with the user's rights.
bool RunElevated(const std::wstring& program, const std::wstring& parameters);

// Hands an http, https or file address to the desktop's default handler for
// it (platform/core/DesktopOpen.h: a browser, a file manager for a folder).
// False when it is refused (any other address) or nothing took it: no
// handler, or the handler could not be started.
bool OpenUrlInBrowser(const std::wstring& url);

// The browser's start page cannot be set on Linux: always false.
bool SetIeStartPage(const std::wstring& url);

// ---- Registry ----

// The Run key of the current user ("Software\Microsoft\Windows\CurrentVersion\Run").
inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The value naming the main program in the Run key.
inline constexpr const wchar_t* kAutoStartValueName = L"tomel.exe";

// A key under the current user. Only the Run key exists: its values are
// autostart entries whose data is the path of the program to start.
class ZRRegKey {
public:
    ZRRegKey() = default;
    ~ZRRegKey() { Close(); }
    ZRRegKey(const ZRRegKey&) = delete;
    ZRRegKey& operator=(const ZRRegKey&) = delete;

    // Opens the key (closing one that is open); false with the status set
    // when it does not exist here.
    bool Create(const std::wstring& subKey);
    // Sets a value: the autostart entry that starts the program at `value`.
    bool SetString(const std::wstring& value, const std::wstring& valueName);
    // The program path of the "tomel.exe" value; false, with the status set
    // and the text emptied, when it is absent.
    bool QueryAutoStartValue(std::wstring& text);
    // Removes a value; false with the status set when it was absent.
    bool DeleteValue(const std::wstring& valueName);
    void Close();

    bool IsOpen() const { return open_; }
    // The last failing system error code: 2 (not found), 5 (access denied),
    // 6 (no open key), 87 (bad argument).
    long GetStatus() const { return status; }

private:
    long status = 0;
    bool open_ = false;
};

// ---- INI files ----

class ZRIniFile {
public:
    explicit ZRIniFile(std::wstring path) : path_(std::move(path)) {}

    // Splits every entry of the section at its first '=' into the key and
    // value lists (an entry without '=' goes whole into both) and returns the
    // number of keys. An empty or missing section gives 0 and leaves the
    // lists unchanged.
    int ReadSection(const std::wstring& section, std::vector<std::wstring>& keys,
                    std::vector<std::wstring>& values);

private:
    std::wstring path_;
};

// [General] IgnoreVersions of "set.ini": comma-separated versions.
bool IsVersionIgnored(const std::wstring& version);
void AddIgnoredVersion(const std::wstring& version);
// [General] CheckUpdateAutoDown of "set.ini", default 0.
bool GetCheckUpdateAutoDown();
// [general] channel of "set.ini", default "1".
std::wstring GetChannel();

// ---- Files and devices ----

// Our programs carry their version in place of a version resource: for the
// programs of the program folder "FileVersion" and "ProductVersion" give
// the build's version (GetVersionText). Empty for any other file or value name.
std::wstring GetFileVersionString(const std::wstring& file, const std::wstring& valueName);

// The serial number of the first fixed disk that reports one; empty when
// none does.
std::wstring GetFixedDiskSerial();

}  // namespace Korvane
