// Text that xdotool can type without binding keys as it goes.
//
// For a character that no key of the keyboard map gives, xdotool binds a
// spare key code, presses it and binds the next character to the same code.
// A client that reads the press after that (a busy machine) takes it for the
// next character: "明月" arrives as "月月". Bound here for the text's whole
// life, each character has a key of its own that does not change under the
// client while it types.
#pragma once

#include <string>
#include <vector>

namespace Korvane::testsupport {

class TypableText {
public:
    // Binds each character of `utf8` that the keyboard map of the display
    // in DISPLAY lacks to a free key code of its own.
    explicit TypableText(const std::string& utf8);
    // Frees the key codes again.
    ~TypableText();
    TypableText(const TypableText&) = delete;
    TypableText& operator=(const TypableText&) = delete;

    // False when the display could not be opened or ran out of free codes.
    bool Bound() const { return bound_; }

private:
    std::vector<int> codes_;  // the key codes bound here
    bool bound_ = false;
};

}  // namespace Korvane::testsupport
