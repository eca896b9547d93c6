// INI files with the rules of Windows profile files: section and key names
// compared without case, blanks around names and values ignored, a value in
// matching quotes read without them, reads cut to the caller's buffer size,
// whole sections read as "key=value" entries, lines starting with ';' are
// comments. Nothing is cached: each call reads the file anew. Writes rewrite
// the file atomically under a lock, keeping every other line as it was.
//
// Files are read as UTF-16LE or UTF-8 when they start with a byte-order mark,
// else as UTF-8 when valid, else in the ANSI code page (GB18030, which reads
// code page 936 alike). They are written back in UTF-16LE when they were so,
// else in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::platform {

// Largest buffer the profile functions take.
inline constexpr std::size_t kIniMaxChars = 32767;

// The value of key in section, with blanks around it and one pair of
// matching surrounding quotes removed. A missing file, section or key gives
// defaultValue without its trailing blanks. The result is cut to
// bufferChars - 1 characters (a buffer of 0 gives an empty text).
std::wstring IniGetString(const std::wstring& path, std::wstring_view section,
                          std::wstring_view key, std::wstring_view defaultValue,
                          std::size_t bufferChars = kIniMaxChars);

// The leading decimal integer of the value (optional sign, then digits; 0
// when there are none; clamped to the int range); defaultValue when the key
// is missing.
int IniGetInt(const std::wstring& path, std::wstring_view section, std::wstring_view key,
              int defaultValue);

// Every entry of the section as "key=value" (key and value trimmed, quotes
// kept; a line without '=' as its trimmed text), comments and blank lines
// left out. The entries with their terminators and a final terminator fit
// in bufferChars: the entry that does not fit is cut and the rest dropped.
std::vector<std::wstring> IniGetSection(const std::wstring& path, std::wstring_view section,
                                        std::size_t bufferChars = kIniMaxChars);
std::vector<std::wstring> IniGetSectionNames(const std::wstring& path,
                                             std::size_t bufferChars = kIniMaxChars);
std::vector<std::wstring> IniGetKeyNames(const std::wstring& path, std::wstring_view section,
                                         std::size_t bufferChars = kIniMaxChars);

// Sets key in section, creating the file (mode 0600), the section (at the
// end) or the key (after the section's last entry) as needed. Refuses (false)
// an empty section or key, a line break in any of the three, and '=' in the
// key or a key starting with '[' or ';': they would change the file's
// structure. A section name runs to the last ']' of its line, so names
// holding brackets (file titles) read back as written. False also when the file cannot be read or
// written; the file is then unchanged.
bool IniWriteString(const std::wstring& path, std::wstring_view section, std::wstring_view key,
                    std::wstring_view value);
// Removes the key's line; true also when there was none.
bool IniDeleteKey(const std::wstring& path, std::wstring_view section, std::wstring_view key);
// Removes the section's header and lines (every section of that name); true
// also when there was none.
bool IniDeleteSection(const std::wstring& path, std::wstring_view section);

}  // namespace Korvane::platform
