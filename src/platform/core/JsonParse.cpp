#include "platform/core/JsonParse.h"

#include <json/reader.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

// A set of bytes, looked up in one step.
class ByteSet {
public:
    constexpr explicit ByteSet(std::string_view bytes) {
        for (const char c : bytes) in_[static_cast<unsigned char>(c)] = true;
    }
    // The first byte of the set at or after `from`; npos when there is none.
    std::size_t FindIn(std::string_view text, std::size_t from) const {
        for (std::size_t i = from; i < text.size(); ++i) {
            if (in_[static_cast<unsigned char>(text[i])]) return i;
        }
        return std::string_view::npos;
    }

private:
    bool in_[256] = {};
};

// What the scan stops at outside texts: the brackets, the commas, the quote
// and the slash that may open a comment; and, where the text is prepared,
// what starts a number.
constexpr ByteSet kMarks("\"[]{},/");
constexpr ByteSet kMarksAndNumbers("\"[]{},/-0123456789");

// The largest double and its negative, as the parser reads them exactly.
constexpr std::string_view kLargestDouble = "1.7976931348623157e308";
constexpr std::string_view kLowestDouble = "-1.7976931348623157e308";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of the number at `at`, as the parser reads one: a minus, digits,
// a fraction, an exponent. `wide` is set when it may lie past a double's
// range: it has an exponent, or more than 308 digits before its point.
std::size_t NumberEnd(std::string_view text, std::size_t at, bool& wide) {
    std::size_t i = at;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    wide = i - digits > 308;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]);) ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        wide = true;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
    }
    return i;
}

// The digits from `at` on; `at` is moved past them.
std::string_view DigitsAt(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return text.substr(start, at - start);
}

// Whether the number (as NumberEnd reads one) is 1 or more in size: the power
// of ten of its first digit that is not 0, with the exponent, is 0 or more.
// Asked of a number past a double's range, which is then past its largest
// value rather than below its smallest.
bool AtLeastOne(std::string_view number) {
    std::size_t i = number.front() == '-' ? 1 : 0;
    const std::string_view whole = DigitsAt(number, i);
    std::string_view fraction;
    if (i < number.size() && number[i] == '.') fraction = DigitsAt(number, ++i);
    std::int64_t power = 0;
    if (const std::size_t lead = whole.find_first_not_of('0'); lead != std::string_view::npos) {
        power = static_cast<std::int64_t>(whole.size() - 1 - lead);
    } else if (const std::size_t first = fraction.find_first_not_of('0');
               first != std::string_view::npos) {
        power = -static_cast<std::int64_t>(first + 1);
    } else {
        return false;  // 0
    }
    // The exponent, held at a size far past any number's digits.
    constexpr std::int64_t kHeld = std::int64_t{1} << 48;
    std::int64_t exponent = 0;
    bool negative = false;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
            negative = number[i++] == '-';
        }
        for (const char c : DigitsAt(number, i)) {
            exponent = std::min(exponent * 10 + (c - '0'), kHeld);
        }
    }
    return power + (negative ? -exponent : exponent) >= 0;
}

// Whether the parser refuses the number for lying past a double's range, as
// its stream does, which fails on such a number holding ± the largest
// double. (One too small for a double reads as 0; a number the stream
// cannot read to its end the parser refuses for itself.) Read without a
// stream of its own: one per number costs many times the parse.
bool PastDoubleRange(std::string_view number) {
    double value = 0;
    const char* end = number.data() + number.size();
    const std::from_chars_result read = std::from_chars(number.data(), end, value);
    return read.ec == std::errc::result_out_of_range && read.ptr == end && AtLeastOne(number);
}

// The unit of the "\uXXXX" escape at `at`, or -1 when there is none.
int EscapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = HexDigitValue(static_cast<unsigned char>(text[i]));
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHigh(int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The text as the parser is to read it, with the rules' rewrites and the
// numbers past a double's range, made in one pass over the brackets and
// numbers outside texts. What is not rewritten is copied only once
// something is.
class Prepared {
public:
    Prepared(std::string_view text, const JsonReadRules& rules) : text_(text), rules_(rules) {}

    // False when a container past the bound refuses the text.
    bool Run() {
        std::vector<Open> open;
        std::size_t i = 0;
        while ((i = kMarksAndNumbers.FindIn(text_, i)) != std::string_view::npos) {
            const char c = text_[i];
            if (c == '"') {
                i = AfterText(i + 1, rules_.mendLoneSurrogates);
                continue;
            }
            if (c == '/') {
                i = JsonCommentEnd(text_, i);
                continue;
            }
            if (c == '-' || IsDigit(c)) {
                i = AfterNumber(i);
                continue;
            }
            if (c == '[' || c == '{') {
                if (open.size() < rules_.maxDepth) {
                    open.push_back({c == '[', OutPos(i + 1)});
                    ++i;
                    continue;
                }
                const auto outer =
                    std::find_if(open.begin(), open.end(), [](const Open& o) { return o.list; });
                if (!rules_.leaveOutDeepEntries || outer == open.end()) return false;
                const std::size_t level = static_cast<std::size_t>(outer - open.begin());
                const std::size_t end = EntryEnd(i, open.size() - level - 1);
                Replace(i, outer->entryStart, "null", end);
                open.resize(level + 1);
                i = end;
                continue;
            }
            if (c == ',') {
                if (!open.empty() && open.back().list) open.back().entryStart = OutPos(i + 1);
            } else if (!open.empty()) {
                open.pop_back();
            }
            ++i;
        }
        return true;
    }

    // The text to parse; call once, after Run.
    std::string_view Finish() {
        if (!changed_) return text_;
        out_.append(text_.substr(kept_));
        kept_ = text_.size();
        return out_;
    }

private:
    struct Open {
        bool list;
        std::size_t entryStart;  // in the output: where a list's current entry begins
    };

    // Where the text at `i` lands in the output.
    std::size_t OutPos(std::size_t i) const { return out_.size() + (i - kept_); }

    // The text before `i` goes out as it is, the output is cut back to
    // `outEnd`, `with` follows, and the text goes on at `resume`.
    void Replace(std::size_t i, std::size_t outEnd, std::string_view with, std::size_t resume) {
        out_.append(text_.substr(kept_, i - kept_));
        out_.resize(outEnd);
        out_.append(with);
        kept_ = resume;
        changed_ = true;
    }

    // Past the quote that ends the text begun before `i`; with `mend`, a
    // lone surrogate's escape in it becomes the replacement character's.
    std::size_t AfterText(std::size_t i, bool mend) {
        if (!mend) return JsonTextEnd(text_, i);
        while ((i = text_.find_first_of("\"\\", i)) != std::string_view::npos) {
            if (text_[i] == '"') return i + 1;
            const int unit = EscapedUnit(text_, i);
            if (IsHigh(unit) && IsLow(EscapedUnit(text_, i + 6))) {
                i += 12;
            } else if (IsHigh(unit) || IsLow(unit)) {
                Replace(i, OutPos(i), "\\ufffd", i + 6);
                i += 6;
            } else {
                i += 2;
            }
        }
        return text_.size();
    }

    // Past the number at `i`; one past a double's range reads as ± the
    // largest double.
    std::size_t AfterNumber(std::size_t i) {
        bool wide = false;
        const std::size_t end = NumberEnd(text_, i, wide);
        const std::string_view number = text_.substr(i, end - i);
        if (wide && PastDoubleRange(number)) {
            Replace(i, OutPos(i), number.front() == '-' ? kLowestDouble : kLargestDouble, end);
        }
        return end;
    }

    // Where the list entry around the container opened at `i` ends: at the
    // comma or the bracket of the list holding it (`inside` containers
    // around `i` within the entry), or at the end of the text.
    std::size_t EntryEnd(std::size_t i, std::size_t inside) {
        std::size_t depth = inside;
        while ((i = kMarks.FindIn(text_, i)) != std::string_view::npos) {
            const char c = text_[i];
            if (c == '"') {
                i = AfterText(i + 1, false);
                continue;
            }
            if (c == '/') {
                i = JsonCommentEnd(text_, i);
                continue;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (depth == 0) {
                return i;
            } else if (c != ',') {
                --depth;
            }
            ++i;
        }
        return text_.size();
    }

    std::string_view text_;
    const JsonReadRules& rules_;
    std::string out_;
    std::size_t kept_ = 0;  // the text before it is in out_
    bool changed_ = false;
};

void Say(std::string* error, std::string_view what) noexcept {
    if (!error) return;
    try {
        error->assign(what);
    } catch (...) {
        error->clear();
    }
}

}  // namespace

std::size_t JsonTextEnd(std::string_view text, std::size_t at) noexcept {
    while ((at = text.find_first_of("\"\\", at)) != std::string_view::npos) {
        if (text[at] == '"') return at + 1;
        at += 2;
    }
    return text.size();
}

std::size_t JsonCommentEnd(std::string_view text, std::size_t at) noexcept {
    if (at + 1 < text.size() && text[at + 1] == '/') {
        const std::size_t end = text.find_first_of("\r\n", at + 2);
        return end == std::string_view::npos ? text.size() : end;
    }
    if (at + 1 < text.size() && text[at + 1] == '*') {
        const std::size_t end = text.find("*/", at + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return at + 1;
}

bool ParseJson(std::string_view text, Json::Value* root, const JsonReadRules& rules,
               std::string* error) noexcept {
    *root = Json::Value();
    try {
        JsonReadRules bounded = rules;
        bounded.maxDepth = std::min(rules.maxDepth, kJsonMaxDepth);
        Prepared prepared(text, bounded);
        if (!prepared.Run()) {
            Say(error, "nested deeper than " + std::to_string(bounded.maxDepth));
            return false;
        }
        const std::string_view body = prepared.Finish();
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        // A second guard: the scan above keeps the parser well within it.
        builder["stackLimit"] = static_cast<int>(bounded.maxDepth) + 1;
        if (rules.strict) {
            builder["failIfExtra"] = true;
            builder["rejectDupKeys"] = true;
        }
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        std::string errors;
        if (!reader->parse(body.data(), body.data() + body.size(), &parsed, &errors)) {
            Say(error, errors);
            return false;
        }
        *root = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        // The parser's own limits, or memory running out.
        *root = Json::Value();
        Say(error, e.what());
    } catch (...) {
        *root = Json::Value();
        Say(error, "not readable");
    }
    return false;
}

}  // namespace Korvane::platform
