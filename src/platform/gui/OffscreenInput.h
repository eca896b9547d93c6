// Input and clock of the offscreen backend (InitWindowSystem(Offscreen)).
// Tests drive windows with these calls: each injects what a pointer or a
// keyboard would do; the resulting messages are queued and come out of
// GetMessage/PumpMessages in the order and form the GTK backend gives them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gui/Messages.h"

namespace Korvane::platform::offscreen {

enum class Button { Left, Right, Middle };

// The pointer moves to a screen point (target: the window there, or the
// capture window).
void MovePointer(Point screen);
// A button goes down or up at the current pointer position.
void PressButton(Button button);
void ReleaseButton(Button button);
// Wheel turned by `delta` (multiples of 120; positive = away from the user).
void TurnWheel(int delta);
// A key goes down/up (virtual-key code); the focus window's top-level gets it.
void PressKey(int virtualKey);
void ReleaseKey(int virtualKey);
// Committed text (as an input method gives it): one WM_CHAR per character.
void CommitText(std::u32string_view text);
// Window manager actions on a top-level window.
void RequestClose(HWindow window);
// The keyboard focus goes to another program, or comes back to `window`
// with the given modifier keys held (RawInput::ModShift, ModControl, ModAlt).
void FocusOtherProgram(HWindow activeWindow);
void FocusWindow(HWindow window, std::uint32_t heldModifiers = 0);
// Whether the window manager iconifies a window that asks to be minimised:
// on (the default) it does so at once; off, it ignores the request, as a
// bare X server does, and the window stays on screen. Set again to on by
// each InitWindowSystem.
void SetWindowManagerIconifies(bool on);

// The virtual clock (GetTickCount). It starts at 1000 and moves only when
// advanced, or - with auto-advance on (the default) - when a GetMessage would
// otherwise wait for a timer: then it jumps to the next timer or hover
// deadline.
void AdvanceTime(std::uint32_t ms);
void SetAutoAdvance(bool on);

// Dispatches every pending message (posted, input, paint, due timers)
// without waiting and without advancing the clock; returns how many.
int PumpMessages();

}  // namespace Korvane::platform::offscreen
