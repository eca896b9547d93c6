#include "platform/core/Autostart.h"

#include <cstdlib>
#include <sstream>

#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

bool IsPlainName(const std::wstring& id) {
    if (id.empty() || id == L"." || id == L"..") return false;
    for (wchar_t c : id) {
        if (c == L'/' || c == L'\\' || c < 0x20) return false;
    }
    return true;
}

// One Exec argument: inside double quotes, with '"', '`', '$' and '\'
// escaped by a backslash and '%' doubled; then the backslashes of that form
// escaped again, as every desktop-entry string value needs.
std::string QuoteExecArgument(const std::string& arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

// The first argument of an Exec value: string escapes undone, then quoting.
bool FirstExecArgument(const std::string& value, std::string& arg) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            char n = value[++i];
            text += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            text += c;
        }
    }
    arg.clear();
    std::size_t i = 0;
    if (text.empty()) return false;
    if (text[0] == '"') {
        for (i = 1; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                arg += text[++i];
            } else if (c == '"') {
                break;
            } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
                arg += '%';
                ++i;
            } else {
                arg += c;
            }
        }
        return i < text.size();
    }
    std::size_t end = text.find(' ');
    arg = text.substr(0, end);
    std::string unescaped;
    for (std::size_t k = 0; k < arg.size(); ++k) {
        if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%') ++k;
        unescaped += arg[k];
    }
    arg = unescaped;
    return !arg.empty();
}

std::string EscapeStringValue(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::wstring AutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return {};
        folder = std::string(home) + "/.config";
    }
    if (folder.back() != '/') folder += '/';
    return FromNativePath(folder + "autostart/");
}

std::wstring AutostartEntryPath(const std::wstring& id) {
    const std::wstring folder = AutostartFolder();
    if (folder.empty() || !IsPlainName(id)) return {};
    return folder + id + L".desktop";
}

bool WriteAutostartEntry(const std::wstring& id, const std::wstring& name,
                         const std::wstring& program) {
    const std::wstring path = AutostartEntryPath(id);
    if (path.empty() || program.empty()) return false;
    for (wchar_t c : program + name) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << EscapeStringValue(WideToUtf8(name)) << "\n"
          << "Exec=" << QuoteExecArgument(ToNativePath(program)) << "\n"
          << "Terminal=false\n"
          << "X-GNOME-Autostart-enabled=true\n";
    if (!MakeDirectoryTree(AutostartFolder())) return false;
    return WriteFileAtomic(path, entry.str(), 0644);
}

bool ReadAutostartEntry(const std::wstring& id, std::wstring& program) {
    program.clear();
    const std::wstring path = AutostartEntryPath(id);
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, bytes, 1 << 20)) return false;
    std::istringstream in(bytes);
    std::string line;
    std::string exec;
    bool inEntry = false;
    bool enabled = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::string value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (key == "Exec") exec = value;
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            enabled = false;
        }
    }
    std::string arg;
    if (!enabled || !FirstExecArgument(exec, arg)) return false;
    program = FromNativePath(arg);
    return true;
}

bool RemoveAutostartEntry(const std::wstring& id) {
    const std::wstring path = AutostartEntryPath(id);
    return !path.empty() && PathExists(path) && RemoveFile(path);
}

}  // namespace Korvane::platform
