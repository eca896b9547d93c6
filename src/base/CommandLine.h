// The parsed command line of either program.
//
// The line is taken from the process's argument vector: each argument is one
// element and is never split again. An argument that starts with '-' is an
// option: its name (lower-cased) runs to the first ':' or '=', and what
// follows is its value, blanks included ("-search=two words" is one option
// with the value "two words"); a value that starts with a double quote runs
// to the next double quote. Any other argument is free text and becomes an
// option named by the text (trimmed of blanks, case kept) without a value.
// A name that occurs twice keeps its first value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Korvane {

struct ZROptionValue {
    // How the option was written.
    enum Kind : std::int32_t { kFreeText = 0, kMarker = '-', kColon = ':', kEquals = '=' };

    std::wstring text;
    std::int32_t kind = kFreeText;
};

class ZRCommandLine {
public:
    ZRCommandLine() = default;
    // The process's arguments; argv[0] (the program) is not an option.
    // Arguments are read as UTF-8.
    ZRCommandLine(int argc, const char* const* argv);
    explicit ZRCommandLine(const std::vector<std::wstring>& arguments);

    // Replaces the parsed options with those of `argc`/`argv` (argv[0]
    // skipped); false when argv is null.
    bool Parse(int argc, const char* const* argv);
    // Replaces the parsed options with those of `arguments`.
    bool Parse(const std::vector<std::wstring>& arguments);

    // The option of that name, or null. The name is lower-cased, one leading
    // '-' or '/' and one trailing blank, ':' or '=' are removed, so "-Search=",
    // "/search" and "search" all find "search".
    const ZROptionValue* FindOption(const std::wstring& name) const;
    // The option's value; empty when it is absent or has none.
    std::wstring GetValue(const std::wstring& name) const;

    // The arguments joined by blanks, as given.
    const std::wstring& GetText() const { return text_; }
    const std::vector<std::wstring>& GetArguments() const { return arguments_; }
    const std::map<std::wstring, ZROptionValue>& GetOptions() const { return options_; }

private:
    void Add(const std::wstring& name, ZROptionValue value);

    std::wstring text_;
    std::vector<std::wstring> arguments_;
    std::map<std::wstring, ZROptionValue> options_;
};

}  // namespace Korvane
