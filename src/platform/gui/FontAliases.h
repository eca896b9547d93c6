// The Windows face names that settings, layouts and pages use, and the
// installed families that stand in for them. One table serves the text this
// program draws (MapFontFamily) and the pages of the web view, whose engine
// draws in processes of its own: those read a fontconfig file with one alias
// a name, which InstallFontAliases writes and names in FONTCONFIG_FILE.
#pragma once

#include <string>
#include <string_view>

namespace Korvane::platform {

// The family list for a face the table does not know, and for none: the
// sans-serif Chinese faces.
inline constexpr const char* kFallbackFaceFamilies =
    "Noto Sans CJK SC,WenQuanYi Zen Hei,Droid Sans Fallback,sans-serif";

// The family list (comma separated, most wanted first, a generic family
// last) for a Windows face name, matched without case and outer blanks;
// empty for a name the table does not know.
std::string WindowsFaceFamilies(std::wstring_view face);

// The fontconfig file: the system's configuration (`systemConfig`, included
// when not empty) and one alias a Windows face name. Empty when the path
// cannot be written into the file (not UTF-8, or a control character other
// than tab, line feed and carriage return).
std::string FontAliasConfig(const std::string& systemConfig);

// Writes the alias file into the runtime folder and points FONTCONFIG_FILE
// at it, so that this process and the processes it starts (the web view's)
// find the faces by their Windows names. Call before the first text is laid
// out, while no other thread runs. Once per process; false when the file
// cannot be written (the system's configuration then stays alone).
bool InstallFontAliases();

}  // namespace Korvane::platform
