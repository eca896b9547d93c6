// The X server of a test display repeats a held key, as a user's desktop
// does, while a KeyRepeatOn lives: after `delayMs`, every `intervalMs` (the
// test displays start without key repeat). Opens a connection of its own to
// $DISPLAY; test thread only.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace Korvane::testsupport {

class KeyRepeatOn {
public:
    explicit KeyRepeatOn(unsigned delayMs = 300, unsigned intervalMs = 40)
        : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delayMs, intervalMs);
        XAutoRepeatOn(display_);
        XSync(display_, False);
    }
    ~KeyRepeatOn() {
        if (!display_) return;
        XAutoRepeatOff(display_);
        XSync(display_, False);
        XCloseDisplay(display_);
    }
    KeyRepeatOn(const KeyRepeatOn&) = delete;
    KeyRepeatOn& operator=(const KeyRepeatOn&) = delete;

    bool IsOn() const {
        if (!display_) return false;
        XKeyboardState state{};
        XGetKeyboardControl(display_, &state);
        return state.global_auto_repeat == AutoRepeatModeOn;
    }

private:
    Display* display_;
};

}  // namespace Korvane::testsupport
