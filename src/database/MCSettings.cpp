#include "database/MCSettings.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "platform/core/Autostart.h"
#include "platform/core/IniFile.h"

namespace Korvane {

namespace {

constexpr wchar_t kGeneral[] = L"General";

int ReadInt(const wchar_t* key, int fallback) {
    return platform::IniGetInt(GetSettingsIniPath(), kGeneral, key, fallback);
}

void WriteInt(const wchar_t* key, int value) {
    platform::IniWriteString(GetSettingsIniPath(), kGeneral, key, std::to_wstring(value));
}

bool ReadFlag(const wchar_t* key, bool fallback) {
    return ReadInt(key, fallback ? 1 : 0) == 1;
}

void WriteFlag(const wchar_t* key, bool on) {
    platform::IniWriteString(GetSettingsIniPath(), kGeneral, key, on ? L"1" : L"0");
}

}  // namespace

MCSettings& MCSettings::Instance() {
    static MCSettings settings;
    return settings;
}

bool MCSettings::GetAutoUpdateShelf() {
    return ReadFlag(L"AutoUpdateShelf", true);
}
void MCSettings::SetAutoUpdateShelf(bool on) {
    WriteFlag(L"AutoUpdateShelf", on);
}
bool MCSettings::GetMinimizeToTray() {
    return ReadFlag(L"MinimizeToTray", true);
}
void MCSettings::SetMinimizeToTray(bool on) {
    WriteFlag(L"MinimizeToTray", on);
}
bool MCSettings::GetRunShowShelf() {
    return ReadFlag(L"RunShowShelf", false);
}
void MCSettings::SetRunShowShelf(bool on) {
    WriteFlag(L"RunShowShelf", on);
}

int MCSettings::GetAutoUpdateInterval() {
    const int stored = ReadInt(L"AutoUpdateInterval", 0);
    static constexpr int kSteps[] = {360, 300, 240, 180, 120, 60, 30};
    for (int step : kSteps) {
        if (stored >= step) return step;
    }
    return 0;
}
void MCSettings::SetAutoUpdateInterval(int minutes) {
    WriteInt(L"AutoUpdateInterval", minutes);
}

int MCSettings::GetMaxTask() {
    return std::clamp(ReadInt(L"MaxTask", 5), 1, 10);
}
void MCSettings::SetMaxTask(int count) {
    WriteInt(L"MaxTask", count);
}

int MCSettings::GetTimeOut() {
    return std::clamp(ReadInt(L"TimeOut", 30), 5, 200);
}
void MCSettings::SetTimeOut(int seconds) {
    WriteInt(L"TimeOut", seconds);
}

std::wstring MCSettings::GetDownloadDir() {
    const std::wstring bookFolder = GetBookFolder();
    if (bookFolder.empty()) return std::wstring();  // no data folder
    std::wstring folder =
        platform::IniGetString(GetSettingsIniPath(), kGeneral, L"DownloadDir", bookFolder, 512);
    if (folder.empty()) folder = bookFolder;
    folder = StripAllTrailingSeparators(folder, Separators::SlashOrBackslash);
    if (!folder.empty()) folder += L'/';
    return folder;
}
void MCSettings::SetDownloadDir(const std::wstring& folder) {
    platform::IniWriteString(GetSettingsIniPath(), kGeneral, L"DownloadDir", folder);
}

bool MCSettings::GetClearCacheTip() {
    return ReadFlag(L"ClearCacheTip", true);
}
void MCSettings::SetClearCacheTip(bool on) {
    WriteFlag(L"ClearCacheTip", on);
}

int MCSettings::GetClearCacheSize() {
    const int size = ReadInt(L"ClearCacheSize", 500);
    return size <= 0 ? 500 : size;
}
void MCSettings::SetClearCacheSize(int megabytes) {
    WriteInt(L"ClearCacheSize", megabytes);
}

bool MCSettings::GetUpdateStoryTip() {
    return ReadFlag(L"UpdateStoryTip", true);
}
void MCSettings::SetUpdateStoryTip(bool on) {
    WriteFlag(L"UpdateStoryTip", on);
}
bool MCSettings::GetFinishTip() {
    return ReadFlag(L"FinishTip", true);
}
void MCSettings::SetFinishTip(bool on) {
    WriteFlag(L"FinishTip", on);
}
bool MCSettings::GetExitDownloadTip() {
    return ReadFlag(L"ExitDownloadTip", true);
}
void MCSettings::SetExitDownloadTip(bool on) {
    WriteFlag(L"ExitDownloadTip", on);
}

int MCSettings::GetAutoUpdateTime() {
    return std::clamp(ReadInt(L"AutoUpdateTime", 7), 0, 99);
}
void MCSettings::SetAutoUpdateTime(int count) {
    WriteInt(L"AutoUpdateTime", count);
}

int MCSettings::GetLastCheckUpdateDate() {
    return std::max(ReadInt(L"LastCheckUpdateDate", 0), 0);
}
void MCSettings::SetLastCheckUpdateDate(int seconds) {
    WriteInt(L"LastCheckUpdateDate", seconds);
}

bool MCSettings::GetRunUpdate() {
    return ReadFlag(L"RunUpdate", true);
}
void MCSettings::SetRunUpdate(bool on) {
    WriteFlag(L"RunUpdate", on);
}

std::wstring MCSettings::GetCustomHotKey() {
    std::wstring text =
        platform::IniGetString(GetSettingsIniPath(), kGeneral, L"CustomHotKey", L"ALT+R", 256);
    return text.empty() ? L"ALT+R" : text;
}
void MCSettings::SetCustomHotKey(const std::wstring& text) {
    platform::IniWriteString(GetSettingsIniPath(), kGeneral, L"CustomHotKey", text);
}

bool MCSettings::IsAutoStart() {
    std::wstring program;
    if (!platform::ReadAutostartEntry(kAutostartId, program)) return false;
    return CompareNoCase(program, GetMainProgramPath()) == 0;
}

bool MCSettings::SetAutoStart(bool on) {
    if (!on) {
        platform::RemoveAutostartEntry(kAutostartId);
        std::wstring program;
        return !platform::ReadAutostartEntry(kAutostartId, program);
    }
    if (IsAutoStart()) return true;
    return platform::WriteAutostartEntry(kAutostartId, L"Vellora", GetMainProgramPath());
}

}  // namespace Korvane
