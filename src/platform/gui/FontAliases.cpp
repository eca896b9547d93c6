#include "platform/gui/FontAliases.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/core/FileSystem.h"
#include "platform/core/Folders.h"
#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

constexpr const char* kSans = kFallbackFaceFamilies;
// Song (Ming) faces: the serif of Chinese text.
constexpr const char* kSerif = "Noto Serif CJK SC,AR PL UMing CN,Noto Sans CJK SC,serif";
// Kai faces: a brush face where one is installed, else the serif.
constexpr const char* kKai = "AR PL UKai CN,Noto Serif CJK SC,AR PL UMing CN,serif";
constexpr const char* kMono =
    "Noto Sans Mono CJK SC,DejaVu Sans Mono,WenQuanYi Zen Hei Mono,monospace";

// Where the programs started by ours find the system's configuration, since
// FONTCONFIG_FILE then names our file.
constexpr const char* kSystemConfigVariable = "TOMEL_SYSTEM_FONTCONFIG";

struct FaceMap {
    const wchar_t* face;  // lower case
    const char* families;
};

// Faces of the classic system, by what they look like.
const FaceMap kFaces[] = {
    {L"宋体", kSerif},
    {L"simsun", kSerif},
    {L"新宋体", kSerif},
    {L"nsimsun", kSerif},
    {L"仿宋", kSerif},
    {L"仿宋_gb2312", kSerif},
    {L"fangsong", kSerif},
    {L"times new roman", kSerif},
    {L"georgia", kSerif},
    {L"楷体", kKai},
    {L"楷体_gb2312", kKai},
    {L"kaiti", kKai},
    {L"黑体", kSans},
    {L"simhei", kSans},
    {L"微软雅黑", kSans},
    {L"microsoft yahei", kSans},
    {L"microsoft yahei ui", kSans},
    {L"幼圆", kSans},
    {L"youyuan", kSans},
    {L"arial", kSans},
    {L"tahoma", kSans},
    {L"verdana", kSans},
    {L"segoe ui", kSans},
    {L"ms shell dlg", kSans},
    {L"ms shell dlg 2", kSans},
    {L"microsoft sans serif", kSans},
    {L"courier new", kMono},
    {L"consolas", kMono},
    {L"lucida console", kMono},
};

// The text as XML character data; false when XML cannot hold it: bytes that
// are not UTF-8, and control characters other than tab, line feed and
// carriage return (those three go as character references, which a parser
// keeps as they are).
bool XmlText(std::string_view text, std::string& out) {
    const std::wstring wide = Utf8ToWide(text);
    if (WideToUtf8(wide) != text) return false;
    out.clear();
    for (wchar_t c : wide) {
        switch (c) {
            case L'&':
                out += "&amp;";
                break;
            case L'<':
                out += "&lt;";
                break;
            case L'>':
                out += "&gt;";
                break;
            case L'"':
                out += "&quot;";
                break;
            case L'\t':
            case L'\n':
            case L'\r':
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
                break;
            default:
                if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) return false;
                out += WideToUtf8(std::wstring(1, c));
        }
    }
    return true;
}

std::string XmlText(std::string_view text) {
    std::string out;
    XmlText(text, out);
    return out;
}

}  // namespace

std::string WindowsFaceFamilies(std::wstring_view face) {
    std::wstring name;
    for (wchar_t c : face) name += FoldCase(c);
    const size_t first = name.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    name = name.substr(first, name.find_last_not_of(L' ') - first + 1);
    for (const FaceMap& m : kFaces) {
        if (name == m.face) return m.families;
    }
    return {};
}

std::string FontAliasConfig(const std::string& systemConfig) {
    std::string out =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n";
    if (!systemConfig.empty()) {
        std::string path;
        if (!XmlText(systemConfig, path)) return {};
        out += "  <include ignore_missing=\"yes\">" + path + "</include>\n";
    }
    for (const FaceMap& m : kFaces) {
        // The name as written in Chinese or in its Latin form; fontconfig
        // compares families without case.
        out += "  <alias binding=\"same\"><family>" + XmlText(WideToUtf8(m.face)) +
               "</family><prefer>";
        std::string_view rest = m.families;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            out += "<family>" + XmlText(rest.substr(0, comma)) + "</family>";
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        out += "</prefer></alias>\n";
    }
    out += "</fontconfig>\n";
    return out;
}

bool InstallFontAliases() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        const std::wstring folder = RuntimeFolder();
        if (folder.empty()) return;
        const std::wstring path = folder + L"/fonts.conf";
        const std::string file = WideToUtf8(path);
        // A program started by one of ours inherits the variable: the file
        // is there already, and including it in itself would loop.
        const char* current = std::getenv("FONTCONFIG_FILE");
        if (current && file == current) {
            installed = true;
            return;
        }
        // The system's configuration: the one a parent of ours named, else
        // what fontconfig would load (FONTCONFIG_FILE or its default).
        std::string system;
        if (const char* named = std::getenv(kSystemConfigVariable)) {
            system = named;
        } else if (FcChar8* name = FcConfigFilename(nullptr)) {
            system = reinterpret_cast<const char*>(name);
            FcStrFree(name);
        }
        // A path the file cannot name: fontconfig would take the whole file
        // for broken and load no configuration at all, so the system's stays
        // alone.
        const std::string config = FontAliasConfig(system);
        if (config.empty()) {
            std::fprintf(stderr,
                         "fonts: the system's fontconfig file has a name a configuration "
                         "file cannot hold; Windows font names are not mapped\n");
            return;
        }
        if (!WriteFileAtomic(path, config, 0600)) return;
        setenv(kSystemConfigVariable, system.c_str(), 1);
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
        installed = true;
    });
    return installed;
}

}  // namespace Korvane::platform
