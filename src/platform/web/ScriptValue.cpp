#include "platform/web/ScriptValue.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/Text.h"

namespace Korvane::platform {

ScriptValue ScriptValue::MakeNull() {
    ScriptValue v;
    v.type = Type::Null;
    return v;
}

ScriptValue ScriptValue::FromBool(bool value) {
    ScriptValue v;
    v.type = Type::Bool;
    v.boolean = value;
    return v;
}

ScriptValue ScriptValue::FromNumber(double value) {
    ScriptValue v;
    v.type = Type::Number;
    v.number = value;
    return v;
}

ScriptValue ScriptValue::FromText(std::wstring value) {
    ScriptValue v;
    v.type = Type::String;
    v.text = std::move(value);
    return v;
}

std::wstring ScriptValue::AsText() const {
    switch (type) {
        case Type::String:
            return text;
        case Type::Bool:
            return boolean ? L"true" : L"false";
        case Type::Number: {
            if (std::isnan(number)) return L"NaN";
            if (std::isinf(number)) return number > 0 ? L"Infinity" : L"-Infinity";
            char buf[64];
            // Whole numbers print in full up to 1e21, as page scripts print them.
            auto r = std::trunc(number) == number && std::fabs(number) < 1e21
                         ? std::to_chars(buf, buf + sizeof buf, number, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, number);
            return Utf8ToWide(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
        }
        default:
            return L"";
    }
}

std::int32_t ScriptValue::AsInt() const {
    double d = 0;
    switch (type) {
        case Type::Bool:
            return boolean ? 1 : 0;
        case Type::Number:
            d = number;
            break;
        case Type::String: {
            std::string s = WideToUtf8(text);
            std::size_t b = s.find_first_not_of(" \t\r\n");
            if (b == std::string::npos) return 0;
            std::size_t e = s.find_last_not_of(" \t\r\n");
            s = s.substr(b, e - b + 1);
            if (!s.empty() && s[0] == '+') s.erase(0, 1);
            auto r = std::from_chars(s.data(), s.data() + s.size(), d);
            if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
            break;
        }
        default:
            return 0;
    }
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    if (d >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (d <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(d);
}

bool ScriptValue::operator==(const ScriptValue& o) const {
    if (type != o.type) return false;
    switch (type) {
        case Type::Bool:
            return boolean == o.boolean;
        case Type::Number:
            return number == o.number || (std::isnan(number) && std::isnan(o.number));
        case Type::String:
            return text == o.text;
        default:
            return true;
    }
}

}  // namespace Korvane::platform
