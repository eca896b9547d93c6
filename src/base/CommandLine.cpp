#include "base/CommandLine.h"

#include "base/Strings.h"

namespace Korvane {

ZRCommandLine::ZRCommandLine(int argc, const char* const* argv) {
    Parse(argc, argv);
}

ZRCommandLine::ZRCommandLine(const std::vector<std::wstring>& arguments) {
    Parse(arguments);
}

bool ZRCommandLine::Parse(int argc, const char* const* argv) {
    if (!argv) {
        Parse(std::vector<std::wstring>());
        return false;
    }
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) {
        if (argv[i]) arguments.push_back(Utf8StringToWide(argv[i]));
    }
    return Parse(arguments);
}

void ZRCommandLine::Add(const std::wstring& name, ZROptionValue value) {
    if (name.empty()) return;
    options_.emplace(name, std::move(value));  // the first one parsed wins
}

bool ZRCommandLine::Parse(const std::vector<std::wstring>& arguments) {
    arguments_ = arguments;
    options_.clear();
    text_.clear();
    for (const std::wstring& argument : arguments) {
        if (!text_.empty()) text_ += L' ';
        text_ += argument;

        if (argument.empty() || argument[0] != L'-') {
            std::wstring name = argument;
            TrimLeft(name, L" ");
            TrimRight(name, L" ");
            Add(name, {});
            continue;
        }
        const std::size_t separator = argument.find_first_of(L":=", 1);
        std::wstring name = argument.substr(
            1, separator == std::wstring::npos ? std::wstring::npos : separator - 1);
        MakeLower(name);
        ZROptionValue value;
        value.kind = ZROptionValue::kMarker;
        if (separator != std::wstring::npos) {
            value.kind = argument[separator];
            value.text = argument.substr(separator + 1);
            if (!value.text.empty() && value.text[0] == L'"') {
                const std::size_t close = value.text.find(L'"', 1);
                value.text = value.text.substr(
                    1, close == std::wstring::npos ? std::wstring::npos : close - 1);
            }
        }
        Add(name, std::move(value));
    }
    return true;
}

const ZROptionValue* ZRCommandLine::FindOption(const std::wstring& name) const {
    std::wstring key = name;
    MakeLower(key);
    if (!key.empty() && (key.front() == L'-' || key.front() == L'/')) key.erase(0, 1);
    if (!key.empty() && (key.back() == L' ' || key.back() == L':' || key.back() == L'=')) {
        key.pop_back();
    }
    const auto it = options_.find(key);
    return it == options_.end() ? nullptr : &it->second;
}

std::wstring ZRCommandLine::GetValue(const std::wstring& name) const {
    const ZROptionValue* option = FindOption(name);
    return option ? option->text : std::wstring();
}

}  // namespace Korvane
