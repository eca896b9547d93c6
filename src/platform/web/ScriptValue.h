// A value that crosses between a page's script and the program: the
// arguments of a window.external call and its return value.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane::platform {

struct ScriptValue {
    enum class Type { Undefined, Null, Bool, Number, String };

    Type type = Type::Undefined;
    bool boolean = false;
    double number = 0;
    std::wstring text;

    static ScriptValue MakeNull();
    static ScriptValue FromBool(bool value);
    static ScriptValue FromNumber(double value);
    static ScriptValue FromInt(std::int32_t value) { return FromNumber(value); }
    static ScriptValue FromText(std::wstring value);

    bool IsEmpty() const { return type == Type::Undefined || type == Type::Null; }
    // The value as text: a string as it is, a number in its shortest form
    // ("3", "2.5"), a boolean as "true"/"false", nothing as "".
    std::wstring AsText() const;
    // The value as a 32-bit integer: a number truncated towards zero and held
    // within the 32-bit range, a string read as a decimal number (0 when it is
    // not one), a boolean as 1/0, nothing as 0.
    std::int32_t AsInt() const;

    bool operator==(const ScriptValue& other) const;
};

}  // namespace Korvane::platform
