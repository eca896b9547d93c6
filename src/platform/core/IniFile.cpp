#include "platform/core/IniFile.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/core/FileSystem.h"
#include "platform/core/ParsedFileCache.h"
#include "platform/core/ProcessLock.h"
#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

// A settings file is small; anything past this is not one of ours.
constexpr uint64_t kMaxIniBytes = 16u << 20;

enum class Encoding { Utf8, Utf8Bom, Utf16Le };

struct Line {
    enum class Kind { Other, Section, Entry };
    std::wstring text;  // the line as stored, without its line break
    Kind kind = Kind::Other;
    std::wstring name;   // trimmed section or key name
    std::wstring value;  // trimmed value of an entry
    bool hasValue = false;
};

struct Document {
    std::vector<Line> lines;
    Encoding encoding = Encoding::Utf8;
    bool crlf = false;
};

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f';
}

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

Line ParseLine(std::wstring text) {
    Line line;
    line.text = std::move(text);
    std::wstring_view trimmed = Trim(line.text);
    if (trimmed.empty() || trimmed.front() == L';') {
        return line;
    }
    if (trimmed.front() == L'[') {
        std::wstring_view inside = trimmed.substr(1);
        // The name runs to the last ']', so names holding ']' read back.
        std::size_t close = inside.rfind(L']');
        if (close != std::wstring_view::npos) {
            inside = inside.substr(0, close);
        }
        line.kind = Line::Kind::Section;
        line.name = Trim(inside);
        return line;
    }
    line.kind = Line::Kind::Entry;
    std::size_t equals = trimmed.find(L'=');
    if (equals == std::wstring_view::npos) {
        line.name = trimmed;
    } else {
        line.name = Trim(trimmed.substr(0, equals));
        line.value = Trim(trimmed.substr(equals + 1));
        line.hasValue = true;
    }
    return line;
}

std::wstring Decode(const std::string& bytes, Encoding& encoding) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        encoding = Encoding::Utf8Bom;
        return Utf8ToWide(std::string_view(bytes).substr(3));
    }
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
        encoding = Encoding::Utf16Le;
        return Utf16LeBytesToWide(std::string_view(bytes).substr(2), false);
    }
    encoding = Encoding::Utf8;
    // Valid UTF-8 survives the round trip; anything else is the ANSI code page.
    std::wstring text = Utf8ToWide(bytes);
    if (WideToUtf8(text) == bytes) {
        return text;
    }
    return CodePageToWide(kAnsiCodePage, bytes);
}

std::string Encode(const std::wstring& text, Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8Bom:
            return "\xEF\xBB\xBF" + WideToUtf8(text);
        case Encoding::Utf16Le: {
            std::string bytes = "\xFF\xFE";
            for (char16_t unit : WideToUtf16(text)) {
                bytes += static_cast<char>(unit & 0xFF);
                bytes += static_cast<char>(unit >> 8);
            }
            return bytes;
        }
        case Encoding::Utf8:
            break;
    }
    return WideToUtf8(text);
}

// Reads the document; a missing file is an empty document. Nothing when the
// file exists but cannot be read.
std::optional<Document> ReadDocument(const std::wstring& path) {
    Document doc;
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxIniBytes)) {
        if (PathExists(path)) {
            return std::nullopt;
        }
        return doc;
    }
    std::wstring text = Decode(bytes, doc.encoding);
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        std::wstring lineText = text.substr(start, end - start);
        if (!lineText.empty() && lineText.back() == L'\r') {
            lineText.pop_back();
            if (first) {
                doc.crlf = true;
            }
        }
        first = false;
        doc.lines.push_back(ParseLine(std::move(lineText)));
        start = end + 1;
    }
    return doc;
}

// As ReadDocument, parsed again only when the file changed: settings are
// read for every book path and every chapter, mostly from an unchanged file.
std::optional<Document> Load(const std::wstring& path) {
    static auto* cache = new ParsedFileCache<std::optional<Document>>(8);  // used until exit
    const std::string native = ToNativePath(path);
    if (native.empty()) {
        return ReadDocument(path);
    }
    return *cache->Get(native, [&] { return ReadDocument(path); });
}

std::string Serialise(const Document& doc) {
    std::wstring text;
    for (const Line& line : doc.lines) {
        text += line.text;
        text += doc.crlf ? L"\r\n" : L"\n";
    }
    return Encode(text, doc.encoding);
}

// Index of the first header of the section, or npos.
std::size_t FindSection(const Document& doc, std::wstring_view section, std::size_t from = 0) {
    section = Trim(section);
    for (std::size_t i = from; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == Line::Kind::Section && EqualsNoCase(doc.lines[i].name, section)) {
            return i;
        }
    }
    return std::wstring::npos;
}

// One past the last line of the section whose header is at index header.
std::size_t SectionEnd(const Document& doc, std::size_t header) {
    std::size_t i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Line::Kind::Section) {
        ++i;
    }
    return i;
}

std::size_t FindKey(const Document& doc, std::size_t header, std::wstring_view key) {
    key = Trim(key);
    std::size_t end = SectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (doc.lines[i].kind == Line::Kind::Entry && EqualsNoCase(doc.lines[i].name, key)) {
            return i;
        }
    }
    return std::wstring::npos;
}

std::wstring CutToBuffer(std::wstring_view text, std::size_t bufferChars) {
    if (bufferChars == 0) {
        return {};
    }
    return std::wstring(text.substr(0, bufferChars - 1));
}

// Applies the rule of a list buffer: every entry with its terminator plus a
// final terminator within bufferChars; the entry that does not fit is cut.
std::vector<std::wstring> FitList(std::vector<std::wstring> items, std::size_t bufferChars) {
    std::vector<std::wstring> fitted;
    if (bufferChars < 2) {
        return fitted;
    }
    std::size_t room = bufferChars - 1;  // the final terminator
    for (std::wstring& item : items) {
        if (item.size() + 1 <= room) {
            room -= item.size() + 1;
            fitted.push_back(std::move(item));
            continue;
        }
        if (room > 1) {
            fitted.push_back(item.substr(0, room - 1));
        }
        break;
    }
    return fitted;
}

bool HasLineBreak(std::wstring_view text) {
    return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

std::wstring LockPathFor(const std::wstring& path) {
    std::size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) {
        return L"." + path + L".lock";
    }
    return path.substr(0, slash + 1) + L"." + path.substr(slash + 1) + L".lock";
}

// Loads, changes and stores the file under its lock. change returns false
// to leave the file as it is.
template <class Change>
bool Rewrite(const std::wstring& path, Change change) {
    if (path.empty() || path.back() == L'/') {
        return false;
    }
    FileLock lock;
    if (!lock.Open(LockPathFor(path)) || !lock.Lock(kInfinite)) {
        return false;
    }
    std::optional<Document> doc = Load(path);
    if (!doc) {
        return false;
    }
    bool changed = false;
    if (!change(*doc, changed)) {
        return false;
    }
    if (!changed) {
        return true;
    }
    return WriteFileAtomic(path, Serialise(*doc), 0600, true);
}

}  // namespace

namespace {

// The stored value with one pair of matching surrounding quotes removed;
// nothing when the file, section or key is missing.
std::optional<std::wstring> LookUp(const std::wstring& path, std::wstring_view section,
                                   std::wstring_view key) {
    std::optional<Document> doc = Load(path);
    if (!doc || Trim(key).empty()) {
        return std::nullopt;
    }
    std::size_t header = FindSection(*doc, section);
    if (header == std::wstring::npos) {
        return std::nullopt;
    }
    std::size_t index = FindKey(*doc, header, key);
    if (index == std::wstring::npos) {
        return std::nullopt;
    }
    std::wstring_view value = doc->lines[index].value;
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::wstring(value);
}

}  // namespace

std::wstring IniGetString(const std::wstring& path, std::wstring_view section,
                          std::wstring_view key, std::wstring_view defaultValue,
                          std::size_t bufferChars) {
    std::optional<std::wstring> value = LookUp(path, section, key);
    if (value) {
        return CutToBuffer(*value, bufferChars);
    }
    while (!defaultValue.empty() && defaultValue.back() == L' ') {
        defaultValue.remove_suffix(1);
    }
    return CutToBuffer(defaultValue, bufferChars);
}

int IniGetInt(const std::wstring& path, std::wstring_view section, std::wstring_view key,
              int defaultValue) {
    std::optional<std::wstring> found = LookUp(path, section, key);
    if (!found) {
        return defaultValue;
    }
    const std::wstring& text = *found;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - L'0'), limit);
    }
    long long value = negative ? -magnitude : std::min<long long>(magnitude, INT_MAX);
    return static_cast<int>(value);
}

std::vector<std::wstring> IniGetSection(const std::wstring& path, std::wstring_view section,
                                        std::size_t bufferChars) {
    std::optional<Document> doc = Load(path);
    std::vector<std::wstring> entries;
    if (!doc) {
        return entries;
    }
    std::size_t header = FindSection(*doc, section);
    if (header == std::wstring::npos) {
        return entries;
    }
    std::size_t end = SectionEnd(*doc, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const Line& line = doc->lines[i];
        if (line.kind == Line::Kind::Entry) {
            entries.push_back(line.hasValue ? line.name + L"=" + line.value : line.name);
        }
    }
    return FitList(std::move(entries), bufferChars);
}

std::vector<std::wstring> IniGetSectionNames(const std::wstring& path, std::size_t bufferChars) {
    std::optional<Document> doc = Load(path);
    std::vector<std::wstring> names;
    if (doc) {
        for (const Line& line : doc->lines) {
            if (line.kind == Line::Kind::Section) {
                names.push_back(line.name);
            }
        }
    }
    return FitList(std::move(names), bufferChars);
}

std::vector<std::wstring> IniGetKeyNames(const std::wstring& path, std::wstring_view section,
                                         std::size_t bufferChars) {
    std::optional<Document> doc = Load(path);
    std::vector<std::wstring> names;
    if (!doc) {
        return names;
    }
    std::size_t header = FindSection(*doc, section);
    if (header == std::wstring::npos) {
        return names;
    }
    std::size_t end = SectionEnd(*doc, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (doc->lines[i].kind == Line::Kind::Entry) {
            names.push_back(doc->lines[i].name);
        }
    }
    return FitList(std::move(names), bufferChars);
}

bool IniWriteString(const std::wstring& path, std::wstring_view section, std::wstring_view key,
                    std::wstring_view value) {
    std::wstring_view trimmedKey = Trim(key);
    if (Trim(section).empty() || trimmedKey.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || key.find(L'=') != std::wstring_view::npos ||
        trimmedKey.front() == L'[' || trimmedKey.front() == L';') {
        return false;
    }
    section = Trim(section);
    key = trimmedKey;
    return Rewrite(path, [&](Document& doc, bool& changed) {
        std::size_t header = FindSection(doc, section);
        if (header == std::wstring::npos) {
            if (!doc.lines.empty() && !Trim(doc.lines.back().text).empty()) {
                doc.lines.push_back(ParseLine(L""));
            }
            doc.lines.push_back(ParseLine(L"[" + std::wstring(section) + L"]"));
            doc.lines.push_back(ParseLine(std::wstring(key) + L"=" + std::wstring(value)));
            changed = true;
            return true;
        }
        std::size_t index = FindKey(doc, header, key);
        if (index != std::wstring::npos) {
            // Keep the name as the file spells it.
            std::wstring text = doc.lines[index].name + L"=" + std::wstring(value);
            if (text != doc.lines[index].text) {
                doc.lines[index] = ParseLine(std::move(text));
                changed = true;
            }
            return true;
        }
        std::size_t insertAt = header + 1;
        std::size_t end = SectionEnd(doc, header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (doc.lines[i].kind == Line::Kind::Entry) {
                insertAt = i + 1;
            }
        }
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                         ParseLine(std::wstring(key) + L"=" + std::wstring(value)));
        changed = true;
        return true;
    });
}

bool IniDeleteKey(const std::wstring& path, std::wstring_view section, std::wstring_view key) {
    if (!PathExists(path)) {
        return true;
    }
    return Rewrite(path, [&](Document& doc, bool& changed) {
        std::size_t header = FindSection(doc, section);
        if (header == std::wstring::npos) {
            return true;
        }
        std::size_t index = FindKey(doc, header, key);
        if (index != std::wstring::npos) {
            doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(index));
            changed = true;
        }
        return true;
    });
}

bool IniDeleteSection(const std::wstring& path, std::wstring_view section) {
    if (!PathExists(path)) {
        return true;
    }
    return Rewrite(path, [&](Document& doc, bool& changed) {
        for (std::size_t header = FindSection(doc, section); header != std::wstring::npos;
             header = FindSection(doc, section, header)) {
            std::size_t end = SectionEnd(doc, header);
            doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(header),
                            doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
            changed = true;
        }
        return true;
    });
}

}  // namespace Korvane::platform
