// The user's settings in "set.ini" of the data folder: the one store of both
// programs. Every getter reads the file anew (the INI engine keeps a parsed
// copy while the file is unchanged) and every setter writes at once, so two
// programs and several windows share the file; the last write of a key
// wins. A missing file, section or key gives the key's default, and numbers
// are clamped to their ranges, so a damaged file reads as defaults.
//
// The class holds no state: the operations are static, and Instance() gives
// the process-wide object for callers that hold the accessor.
#pragma once

#include <string>

namespace Korvane {

class MCSettings {
public:
    static MCSettings& Instance();

    // --- [General] ----------------------------------------------------------
    // Flags read true only when the stored number is 1.
    static bool GetAutoUpdateShelf();  // default true
    static void SetAutoUpdateShelf(bool on);
    static bool GetMinimizeToTray();  // default true
    static void SetMinimizeToTray(bool on);
    static bool GetRunShowShelf();  // default false
    static void SetRunShowShelf(bool on);
    // Minutes, snapped down to 0, 30, 60, 120, 180, 240, 300 or 360.
    static int GetAutoUpdateInterval();  // default 0
    static void SetAutoUpdateInterval(int minutes);
    static int GetMaxTask();  // 1..10, default 5
    static void SetMaxTask(int count);
    static int GetTimeOut();  // seconds, 5..200, default 30
    static void SetTimeOut(int seconds);
    // The download folder: [General] DownloadDir, else the data folder's
    // "Book" folder; trailing separators are replaced by one '/'. Empty when
    // no data folder is known.
    static std::wstring GetDownloadDir();
    static void SetDownloadDir(const std::wstring& folder);
    static bool GetClearCacheTip();  // default true
    static void SetClearCacheTip(bool on);
    static int GetClearCacheSize();  // megabytes; 0 or less gives 500
    static void SetClearCacheSize(int megabytes);
    static bool GetUpdateStoryTip();  // default true
    static void SetUpdateStoryTip(bool on);
    static bool GetFinishTip();  // default true
    static void SetFinishTip(bool on);
    static bool GetExitDownloadTip();  // default true
    static void SetExitDownloadTip(bool on);
    static int GetAutoUpdateTime();  // 0..99, default 7
    static void SetAutoUpdateTime(int count);
    static int GetLastCheckUpdateDate();  // seconds since 1970, 0 or more
    static void SetLastCheckUpdateDate(int seconds);
    static bool GetRunUpdate();  // default true
    static void SetRunUpdate(bool on);
    // The hot-key text ("ALT+R" when empty); see HotKeyText.h for its reading.
    static std::wstring GetCustomHotKey();
    static void SetCustomHotKey(const std::wstring& text);

    // --- autostart: an XDG autostart entry that starts the main program --------
    // True when the entry exists and starts this installation's main program
    // (compared without case).
    static bool IsAutoStart();
    // On: writes the entry unless it already names the program; off: removes
    // it (a missing entry counts as success).
    static bool SetAutoStart(bool on);
    // File name (without ".desktop") of the autostart entry.
    static constexpr const wchar_t* kAutostartId = L"tomel";
};

}  // namespace Korvane
