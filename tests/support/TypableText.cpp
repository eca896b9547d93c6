#include "support/TypableText.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>

#include "platform/core/Text.h"

namespace Korvane::testsupport {

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The key symbol of a character: Latin-1 has its own, the rest the
// Unicode range.
KeySym SymbolOf(wchar_t c) {
    return c < 0x100 ? static_cast<KeySym>(c) : static_cast<KeySym>(0x01000000 | c);
}

}  // namespace

TypableText::TypableText(const std::string& utf8) {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return;
    int first = 0, last = 0;
    XDisplayKeycodes(display.get(), &first, &last);
    int width = 0;
    KeySym* map =
        XGetKeyboardMapping(display.get(), static_cast<KeyCode>(first), last - first + 1, &width);
    if (!map) return;
    std::vector<bool> free(last - first + 1);
    for (int code = first; code <= last; ++code) {
        bool none = true;
        for (int k = 0; k < width; ++k) none = none && map[(code - first) * width + k] == NoSymbol;
        free[code - first] = none;
    }
    XFree(map);
    bound_ = true;
    std::vector<KeySym> done;
    for (wchar_t c : platform::Utf8ToWide(utf8)) {
        const KeySym symbol = SymbolOf(c);
        if (c < 0x80 || XKeysymToKeycode(display.get(), symbol) != 0) continue;
        if (std::find(done.begin(), done.end(), symbol) != done.end()) continue;
        int code = first;
        while (code <= last && !free[code - first]) ++code;
        if (code > last) {
            bound_ = false;
            break;
        }
        free[code - first] = false;
        // The same symbol with and without Shift, as a key of the map has.
        KeySym pair[2] = {symbol, symbol};
        XChangeKeyboardMapping(display.get(), code, 2, pair, 1);
        codes_.push_back(code);
        done.push_back(symbol);
    }
    XSync(display.get(), False);
}

TypableText::~TypableText() {
    if (codes_.empty()) return;
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return;
    KeySym none[2] = {NoSymbol, NoSymbol};
    for (int code : codes_) XChangeKeyboardMapping(display.get(), code, 2, none, 1);
    XSync(display.get(), False);
}

}  // namespace Korvane::testsupport
