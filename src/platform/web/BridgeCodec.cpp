#include "platform/web/BridgeCodec.h"

#include <json/value.h>

#include <charconv>
#include <cmath>

#include "platform/core/JsonBounds.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

bool ReadValue(char type, const Json::Value& v, ScriptValue* out) {
    switch (type) {
        case 'u':
            *out = ScriptValue();
            return true;
        case 'z':
            *out = ScriptValue::MakeNull();
            return true;
        case 'b':
            if (!v.isBool()) return false;
            *out = ScriptValue::FromBool(v.asBool());
            return true;
        case 'n':
            // A number that JSON cannot hold (NaN, Infinity) arrives as null.
            if (v.isNull()) {
                *out = ScriptValue::FromNumber(std::nan(""));
                return true;
            }
            if (!v.isNumeric()) return false;
            *out = ScriptValue::FromNumber(v.asDouble());
            return true;
        case 's':
            if (!v.isString()) return false;
            *out = ScriptValue::FromText(Utf8ToWide(v.asString()));
            return true;
        default:
            return false;
    }
}

std::string NumberText(double d) {
    if (!std::isfinite(d)) return "null";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// The call of a parsed body; false when it is not one in the form above.
bool ReadCall(const Json::Value& root, BridgeCall* call) {
    if (!root.isObject()) return false;
    const Json::Value& k = root["k"];
    const Json::Value& n = root["n"];
    const Json::Value& m = root["m"];
    const Json::Value& t = root["t"];
    const Json::Value& a = root["a"];
    if (!k.isString() || !n.isString() || !m.isString() || !t.isString() || !a.isArray()) {
        return false;
    }
    const std::string types = t.asString();
    if (types.size() != a.size()) return false;
    BridgeCall c;
    c.key = k.asString();
    c.name = Utf8ToWide(n.asString());
    const std::string mode = m.asString();
    if (mode != "call" && mode != "get" && mode != "open") return false;
    c.propertyGet = mode == "get";
    c.open = mode == "open";
    c.arguments.resize(types.size());
    for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
        if (!ReadValue(types[i], a[i], &c.arguments[i])) return false;
    }
    *call = std::move(c);
    return true;
}

}  // namespace

BridgeBody DecodeBridgeCall(std::string_view body, BridgeCall* call) noexcept {
    if (!WithinJsonBounds(body, {kMaxBridgeBytes, kMaxBridgeElements})) {
        return BridgeBody::TooLarge;
    }
    JsonReadRules rules;
    rules.strict = true;
    Json::Value root;
    if (!ParseJson(body, &root, rules)) return BridgeBody::Bad;
    try {
        return ReadCall(root, call) ? BridgeBody::Call : BridgeBody::Bad;
    } catch (...) {
        return BridgeBody::Bad;  // memory running out
    }
}

std::string EncodeBridgeAnswer(const ScriptValue& value) {
    switch (value.type) {
        case ScriptValue::Type::Undefined:
            return "{\"t\":\"u\"}";
        case ScriptValue::Type::Null:
            return "{\"t\":\"z\",\"v\":null}";
        case ScriptValue::Type::Bool:
            return value.boolean ? "{\"t\":\"b\",\"v\":true}" : "{\"t\":\"b\",\"v\":false}";
        case ScriptValue::Type::Number:
            if (std::isnan(value.number)) return "{\"t\":\"N\"}";
            if (std::isinf(value.number)) {
                return value.number > 0 ? "{\"t\":\"I\"}" : "{\"t\":\"J\"}";
            }
            return "{\"t\":\"n\",\"v\":" + NumberText(value.number) + "}";
        case ScriptValue::Type::String: {
            std::string quoted = JsonQuote(std::wstring_view(value.text));
            std::string out;
            out.reserve(quoted.size() + 16);
            out += "{\"t\":\"s\",\"v\":";
            out += quoted;
            out += '}';
            return out;
        }
    }
    return "{\"t\":\"u\"}";
}

std::string EncodeBridgeError(const std::string& message) {
    return "{\"e\":" + JsonQuote(std::string_view(message)) + "}";
}

}  // namespace Korvane::platform
