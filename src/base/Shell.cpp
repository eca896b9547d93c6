#include "base/Shell.h"

#include "base/DeviceId.h"
#include "base/Paths.h"
#include "base/ProgramVersion.h"
#include "platform/core/Autostart.h"
#include "platform/core/DesktopOpen.h"
#include "platform/core/FileSystem.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/core/Text.h"

namespace Korvane {

namespace {

constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidHandle = 6;
constexpr long kErrorInvalidParameter = 87;

using platform::EqualsNoCase;

// "Software\Microsoft\Windows\CurrentVersion\Run", either separator, any case.
bool IsRunKey(std::wstring key) {
    for (auto& c : key) {
        if (c == L'/') c = L'\\';
    }
    while (!key.empty() && key.back() == L'\\') key.pop_back();
    return EqualsNoCase(key, kRunKey);
}

// The autostart entry id of a Run value: its name without ".exe".
std::wstring EntryId(const std::wstring& valueName) {
    std::wstring id = valueName;
    if (id.size() > 4 && EqualsNoCase(std::wstring_view(id).substr(id.size() - 4), L".exe")) {
        id.resize(id.size() - 4);
    }
    return id;
}

}  // namespace

// ---- Shell ----

std::vector<std::wstring> SplitCommandLineArguments(const std::wstring& parameters) {
    std::vector<std::wstring> args;
    std::wstring current;
    bool inArgument = false;
    bool inQuotes = false;
    std::size_t i = 0;
    const std::size_t n = parameters.size();
    while (i < n) {
        const wchar_t c = parameters[i];
        if (!inQuotes && (c == L' ' || c == L'\t')) {
            if (inArgument) {
                args.push_back(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == L'\\') {
            std::size_t slashes = 0;
            while (i < n && parameters[i] == L'\\') ++slashes, ++i;
            if (i < n && parameters[i] == L'"') {
                current.append(slashes / 2, L'\\');
                if (slashes % 2 == 1) {
                    current += L'"';
                    ++i;
                }
            } else {
                current.append(slashes, L'\\');
            }
            continue;
        }
        if (c == L'"') {
            if (inQuotes && i + 1 < n && parameters[i + 1] == L'"') {
                current += L'"';
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument) args.push_back(current);
    return args;
}

bool ShellExecuteProgram(platform::ChildProcess* process, const std::wstring& verb,
                         const std::wstring& file, const std::wstring& parameters) {
    if (!verb.empty() && !EqualsNoCase(verb, L"open") && !EqualsNoCase(verb, L"runas")) {
        return false;
    }
    if (!platform::IsExecutableFile(file)) return false;
    // A bare name would be looked up on PATH; our callers always name a path.
    std::wstring program = file;
    if (program.find(L'/') == std::wstring::npos) program = L"./" + program;
    return platform::StartProcess(program, SplitCommandLineArguments(parameters), process);
}

bool RunElevated(const std::wstring& program, const std::wstring& parameters) {
    return ShellExecuteProgram(nullptr, L"runas", program, parameters);
}

bool OpenUrlInBrowser(const std::wstring& url) {
    return platform::OpenUrl(url);
}

bool SetIeStartPage(const std::wstring&) {
    return false;
}

// ---- Registry ----

bool ZRRegKey::Create(const std::wstring& subKey) {
    Close();
    if (!IsRunKey(subKey)) {
        status = kErrorFileNotFound;
        return false;
    }
    open_ = true;
    return true;
}

bool ZRRegKey::SetString(const std::wstring& value, const std::wstring& valueName) {
    if (!open_) {
        status = kErrorInvalidHandle;
        return false;
    }
    const std::wstring id = EntryId(valueName);
    if (platform::AutostartEntryPath(id).empty() || value.empty()) {
        status = kErrorInvalidParameter;
        return false;
    }
    if (!platform::WriteAutostartEntry(id, L"Tomel", value)) {
        status = kErrorAccessDenied;
        return false;
    }
    return true;
}

bool ZRRegKey::QueryAutoStartValue(std::wstring& text) {
    text.clear();
    if (!open_) {
        status = kErrorInvalidHandle;
        return false;
    }
    if (!platform::ReadAutostartEntry(EntryId(kAutoStartValueName), text)) {
        status = kErrorFileNotFound;
        return false;
    }
    return true;
}

bool ZRRegKey::DeleteValue(const std::wstring& valueName) {
    if (!open_) {
        status = kErrorInvalidHandle;
        return false;
    }
    const std::wstring id = EntryId(valueName);
    const std::wstring path = platform::AutostartEntryPath(id);
    if (path.empty() || !platform::PathExists(path)) {
        status = kErrorFileNotFound;
        return false;
    }
    if (!platform::RemoveAutostartEntry(id)) {
        status = kErrorAccessDenied;
        return false;
    }
    return true;
}

void ZRRegKey::Close() {
    open_ = false;
}

// ---- INI files ----

int ZRIniFile::ReadSection(const std::wstring& section, std::vector<std::wstring>& keys,
                           std::vector<std::wstring>& values) {
    const std::vector<std::wstring> entries =
        platform::IniGetSection(path_, section, platform::kIniMaxChars);
    if (entries.empty()) return 0;
    keys.clear();
    values.clear();
    for (const std::wstring& entry : entries) {
        const std::size_t eq = entry.find(L'=');
        if (eq == std::wstring::npos) {
            keys.push_back(entry);
            values.push_back(entry);
        } else {
            keys.push_back(entry.substr(0, eq));
            values.push_back(entry.substr(eq + 1));
        }
    }
    return static_cast<int>(keys.size());
}

namespace {

constexpr std::size_t kSettingChars = 256;

std::wstring ReadIgnoredVersions() {
    return platform::IniGetString(GetSettingsIniPath(), L"General", L"IgnoreVersions", L"",
                                  kSettingChars);
}

bool ListContains(const std::wstring& list, const std::wstring& version) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(L',', start);
        if (comma == std::wstring::npos) {
            // The text after the last comma counts when it is not empty.
            return start < list.size() && list.compare(start, std::wstring::npos, version) == 0;
        }
        if (list.compare(start, comma - start, version) == 0) return true;
        start = comma + 1;
    }
}

}  // namespace

bool IsVersionIgnored(const std::wstring& version) {
    return ListContains(ReadIgnoredVersions(), version);
}

void AddIgnoredVersion(const std::wstring& version) {
    if (version.empty()) return;
    std::wstring list = ReadIgnoredVersions();
    if (ListContains(list, version)) return;
    if (!list.empty()) list += L',';
    list += version;
    platform::IniWriteString(GetSettingsIniPath(), L"General", L"IgnoreVersions", list);
}

bool GetCheckUpdateAutoDown() {
    return platform::IniGetInt(GetSettingsIniPath(), L"General", L"CheckUpdateAutoDown", 0) != 0;
}

std::wstring GetChannel() {
    return platform::IniGetString(GetSettingsIniPath(), L"general", L"channel", L"1",
                                  kSettingChars);
}

// ---- Files and devices ----

std::wstring GetFileVersionString(const std::wstring& file, const std::wstring& valueName) {
    if (!EqualsNoCase(valueName, L"FileVersion") && !EqualsNoCase(valueName, L"ProductVersion")) {
        return {};
    }
    if (!platform::IsRegularFile(file)) return {};
    const std::wstring path = platform::MakeAbsolutePath(file);
    for (const std::wstring& ours : {GetMainProgramPath(), GetReaderProgramPath(), GetUpdaterPath(),
                                     platform::ExecutablePath()}) {
        if (!ours.empty() && platform::MakeAbsolutePath(ours) == path) return GetVersionText();
    }
    return {};
}

std::wstring GetFixedDiskSerial() {
    ZRDiskIdentify disks;
    disks.Enumerate();
    for (std::size_t i = 0; i < disks.Count(); ++i) {
        if (!disks.IsFixed(i)) continue;
        const std::string serial = disks.GetSerial(i);
        if (!serial.empty()) return platform::CodePageToWide(platform::kAnsiCodePage, serial);
    }
    return {};
}

}  // namespace Korvane
