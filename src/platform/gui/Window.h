// The window system: a table of windows driven by numbered messages.
//
// One thread - the UI thread, the one that called InitWindowSystem - owns
// every window. PostMessage, PostThreadQuit, InvalidateRect, SetTimer and
// KillTimer may be called from any thread (they are marshalled to the UI
// thread); every other call belongs to the UI thread. SendMessage from another
// thread waits until the UI thread has processed the message.
//
// Input reaches windows as the message sequence of a classic desktop window:
// for each pointer event WM_NCHITTEST, then WM_SETCURSOR (lParam = hit code,
// mouse message), then the client message (WM_MOUSEMOVE, WM_LBUTTONDOWN...)
// when the hit code is HTCLIENT or the non-client one (WM_NCMOUSEMOVE,
// WM_NCLBUTTONDOWN...) otherwise. WM_LBUTTONDBLCLK comes only for classes with
// CS_DBLCLKS. Keys give WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP with Alt) with
// virtual-key codes; typed text - input-method commits included - gives one
// WM_CHAR per character (wParam = the code point). Input messages are queued
// and returned by GetMessage, so a message loop can pre-translate them.
//
// DefWindowProc gives the default processing: WM_CLOSE destroys the window,
// WM_NCHITTEST answers HTCLIENT, WM_SETCURSOR sets the class cursor (sizing
// cursors on borders), WM_NCLBUTTONDOWN on HTCAPTION moves the window with the
// pointer and on a border code resizes it (WM_GETMINMAXINFO limits apply),
// WM_SYSCOMMAND carries out SC_CLOSE/SC_MINIMIZE/SC_MAXIMIZE/SC_RESTORE,
// WM_SETICON stores the icon, WM_SETTEXT/WM_GETTEXT the title.
//
// Windows have no system frame: the client area is the whole window, and
// top-level windows are painted entirely by their owner. Painting: each
// window keeps a 32-bit surface of its size; WM_PAINT handlers call
// BeginPaint/EndPaint and draw into it. Layered windows
// (WS_EX_LAYERED) are shown with UpdateLayeredWindow instead and keep the
// alpha of every pixel; other windows are shown opaque.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Draw.h"
#include "platform/gui/Messages.h"

namespace Korvane::platform {

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
enum class WindowBackend {
    Offscreen,  // no display: windows exist only in memory; input is injected (OffscreenInput.h)
    Gtk,        // GTK 3 on X11 (GDK_BACKEND=x11 is set when unset)
};

// Makes the calling thread the UI thread and starts the backend. False when
// the backend cannot start (no display). Calling it again on the same
// thread after ShutdownWindowSystem starts afresh. The GTK backend's start
// sets environment variables: call it before the process starts threads.
bool InitWindowSystem(WindowBackend backend);
// Destroys every remaining window, drops queued messages and timers.
void ShutdownWindowSystem();
bool IsWindowSystemRunning();
WindowBackend GetWindowBackend();
bool IsUiThread();

// Queues `task` to run on the UI thread inside the next GetMessage/PeekMessage
// (also when called on the UI thread: it never runs at once). Safe from any
// thread.
void RunOnUiThread(std::function<void()> task);

// Milliseconds since an arbitrary start (the offscreen backend's clock is
// virtual: see OffscreenInput.h).
std::uint32_t GetTickCount();

// ---------------------------------------------------------------------------
// Window classes
// ---------------------------------------------------------------------------
struct CursorSlot;
using HCursor = CursorSlot*;
struct IconSlot;
using HIcon = IconSlot*;

struct WindowClassInfo {
    std::wstring name;
    std::uint32_t style = 0;  // CS_* bits
    WindowProc proc = nullptr;
    HCursor cursor = nullptr;  // null: the arrow
    HIcon icon = nullptr;
    HIcon smallIcon = nullptr;
};

// Registers a class. False when the name is empty, the procedure null, or a
// class of that name exists (then *alreadyExists is set).
bool RegisterWindowClass(const WindowClassInfo& info, bool* alreadyExists = nullptr);
// Copies a registered class (built-in classes included: "tooltips_class32").
// The copy can be changed (name, procedure) and registered as a superclass.
bool GetWindowClassInfo(const std::wstring& name, WindowClassInfo* info);
bool UnregisterWindowClass(const std::wstring& name);
std::wstring GetClassName(HWindow window);
std::uint32_t GetClassStyle(HWindow window);

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------
// Creates a window of a registered class. Sends WM_GETMINMAXINFO (top-level
// windows), WM_NCCREATE (a zero result aborts creation), WM_NCCALCSIZE,
// WM_CREATE (-1 aborts) and, when WS_VISIBLE is in style, shows the window.
// A WS_CHILD window has `parent` as parent; any other window has it as
// owner. x/y/width/height of CW_USEDEFAULT take a default. Null on failure.
HWindow CreateWindowEx(std::uint32_t exStyle, const std::wstring& className,
                       const std::wstring& title, std::uint32_t style, int x, int y, int width,
                       int height, HWindow parent, void* createParams);
// Destroys the window, its owned windows and its children: hides it,
// WM_DESTROY (parents before children), WM_NCDESTROY (children before
// parents), frees its timers and its slot. False for an unknown handle.
bool DestroyWindow(HWindow window);
bool IsWindow(HWindow window);

// ---------------------------------------------------------------------------
// Procedures and per-window data
// ---------------------------------------------------------------------------
LResult DefWindowProc(HWindow window, std::uint32_t message, WParam wParam, LParam lParam);
LResult CallWindowProc(WindowProc proc, HWindow window, std::uint32_t message, WParam wParam,
                       LParam lParam);
// Replaces the window's procedure (subclassing); returns the old one.
WindowProc SetWindowProc(HWindow window, WindowProc proc);
WindowProc GetWindowProc(HWindow window);
// The user-data word of a window.
std::intptr_t SetWindowUserData(HWindow window, std::intptr_t data);
std::intptr_t GetWindowUserData(HWindow window);
// Named properties (a superclassed window keeps its object in "WndX").
bool SetProp(HWindow window, const std::wstring& name, void* value);
void* GetProp(HWindow window, const std::wstring& name);
void* RemoveProp(HWindow window, const std::wstring& name);

std::uint32_t GetWindowStyle(HWindow window);
std::uint32_t SetWindowStyle(HWindow window, std::uint32_t style);  // returns the old style
std::uint32_t GetWindowExStyle(HWindow window);
// Adding WS_EX_LAYERED makes the window layered (UpdateLayeredWindow shows it).
std::uint32_t SetWindowExStyle(HWindow window, std::uint32_t exStyle);

bool SetWindowText(HWindow window, const std::wstring& text);
std::wstring GetWindowText(HWindow window);

// ---------------------------------------------------------------------------
// Relations
// ---------------------------------------------------------------------------
HWindow GetParent(HWindow window);                // the parent of a child window, else the owner
HWindow GetWindow(HWindow window, int relation);  // GW_OWNER, GW_CHILD (first child)
HWindow GetAncestorTopLevel(HWindow window);
bool IsChild(HWindow parent, HWindow window);  // window is a descendant of parent
// The visible, enabled top-level window under a screen point, or its deepest
// child there (window regions respected); null when none.
HWindow WindowFromPoint(Point screen);

// ---------------------------------------------------------------------------
// Showing, placement
// ---------------------------------------------------------------------------
// SW_*; returns whether it was visible before. A command that activates a
// top-level window activates it as SetActiveWindow does.
bool ShowWindow(HWindow window, int command);
bool IsWindowVisible(HWindow window);  // visible itself and every parent
bool IsIconic(HWindow window);
bool IsZoomed(HWindow window);
bool EnableWindow(HWindow window, bool enable);  // returns whether it was disabled before
bool IsWindowEnabled(HWindow window);
// Moves/resizes; sends WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE and
// WM_SIZE as needed. x, y of a child are in its parent's client coordinates.
bool SetWindowPos(HWindow window, HWindow insertAfter, int x, int y, int cx, int cy,
                  std::uint32_t flags);
bool MoveWindow(HWindow window, int x, int y, int width, int height, bool repaint);
bool GetWindowRect(HWindow window, Rect* rect);  // screen coordinates
bool GetClientRect(HWindow window, Rect* rect);  // (0, 0, width, height)
bool ClientToScreen(HWindow window, Point* point);
bool ScreenToClient(HWindow window, Point* point);
// The restored ("normal") rectangle of a minimised or maximised window.
bool GetNormalRect(HWindow window, Rect* rect);
bool BringWindowToTop(HWindow window);

// Work area of the monitor that holds most of the window (the primary monitor
// when the window is null or on none): the screen minus panels.
Rect GetWorkArea(HWindow window = nullptr);
Rect GetScreenRect();
int GetSystemMetrics(int index);

// ---------------------------------------------------------------------------
// Messages and loops
// ---------------------------------------------------------------------------
// Queues a message for the window's thread; safe from any thread. A null or
// unknown window: false, nothing queued. A window destroyed before the
// message is taken: the message is dropped.
bool PostMessage(HWindow window, std::uint32_t message, WParam wParam, LParam lParam);
// Calls the window procedure now (UI thread) or waits for the UI thread to
// call it (other threads). 0 for an unknown window.
LResult SendMessage(HWindow window, std::uint32_t message, WParam wParam, LParam lParam);
// Posts WM_QUIT (wParam = exitCode) to the UI thread's queue.
void PostQuitMessage(int exitCode);
// Waits for the next message: posted messages and input first, then
// WM_PAINT for windows with an update region, then WM_TIMER. False when the
// message is WM_QUIT. Nested calls (modal loops) are fine.
bool GetMessage(Msg* msg);
// Like GetMessage without waiting; false when nothing is pending.
bool PeekMessage(Msg* msg, bool remove);
// Characters are produced by the input layer itself; this does nothing and
// exists so that loops read like the classic ones.
bool TranslateMessage(const Msg& msg);
// Calls the procedure of msg.window (tasks from RunOnUiThread run here too).
LResult DispatchMessage(const Msg& msg);
// Runs a loop until WM_QUIT; returns its wParam.
int RunMessageLoop();

// ---------------------------------------------------------------------------
// Timers: one per (window, id); setting an existing one restarts it.
// WM_TIMER (wParam = id) is produced when the queue is otherwise empty and
// never piles up. Safe from any thread.
// ---------------------------------------------------------------------------
bool SetTimer(HWindow window, std::uintptr_t id, std::uint32_t elapseMs);
bool KillTimer(HWindow window, std::uintptr_t id);

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------
// Adds a rectangle (client coordinates; null: the whole client area) to the
// update region. Safe from any thread.
bool InvalidateRect(HWindow window, const Rect* rect, bool erase);
bool ValidateRect(HWindow window, const Rect* rect);
// The bounds of the update region; false when there is none.
bool GetUpdateRect(HWindow window, Rect* rect);
// Sends WM_PAINT at once when the update region is not empty.
bool UpdateWindow(HWindow window);

struct PaintStruct {
    DeviceContext* dc = nullptr;  // draws into the window surface, clipped to the update region
    Rect paint;                   // bounds of the update region
    bool erase = false;
};
// Takes the update region (and clears it) and gives a context for it. The
// context lives until EndPaint.
bool BeginPaint(HWindow window, PaintStruct* ps);
void EndPaint(HWindow window, PaintStruct* ps);

// The window's surface as last painted (client size), or null. Tests and the
// backends read it.
const Bitmap* GetWindowSurface(HWindow window);

// Shows a layered window: `source` (premultiplied ARGB, at least size) at
// sourcePoint becomes the window's content with constant opacity
// `constantAlpha` applied; a non-null position or size moves/resizes the
// window first. False for a window without WS_EX_LAYERED or a bad size.
bool UpdateLayeredWindow(HWindow window, const Point* position, const Size* size,
                         const Bitmap& source, Point sourcePoint, std::uint8_t constantAlpha);

// Flags of SetLayeredWindowAttributes.
inline constexpr std::uint32_t LWA_COLORKEY = 0x00000001;
inline constexpr std::uint32_t LWA_ALPHA = 0x00000002;

// A layered top-level window (WS_EX_LAYERED) that paints itself as any other
// window and is shown as a whole with constant opacity `alpha` (0 invisible,
// 255 opaque): LWA_ALPHA. A colour key (LWA_COLORKEY) is not supported.
// False for a window without WS_EX_LAYERED, a child window, or other flags.
// Removing WS_EX_LAYERED shows the window opaque again.
bool SetLayeredWindowAttributes(HWindow window, std::uint32_t colorKey, std::uint8_t alpha,
                                std::uint32_t flags);
// The opacity set by SetLayeredWindowAttributes (255 until one is set);
// false for a window without WS_EX_LAYERED.
bool GetLayeredWindowAttributes(HWindow window, std::uint8_t* alpha);

// The window's shape (window coordinates); null: rectangular. The window
// keeps a copy. Points outside the shape are not part of the window (no
// input, not shown).
bool SetWindowRegion(HWindow window, const Region* region, bool redraw);
// The current shape; false when the window is rectangular.
bool GetWindowRegion(HWindow window, Region* region);

// ---------------------------------------------------------------------------
// Input state
// ---------------------------------------------------------------------------
// Mouse capture: all pointer input goes to the window until released; the
// previous capture window gets WM_CAPTURECHANGED.
HWindow SetCapture(HWindow window);
bool ReleaseCapture();
HWindow GetCapture();
// Keyboard focus: WM_KILLFOCUS to the old window (wParam = new), WM_SETFOCUS
// to the new one (wParam = old). Focusing a window activates its top-level
// window. Returns the previous focus.
HWindow SetFocus(HWindow window);
HWindow GetFocus();
HWindow GetActiveWindow();
// Activates the top-level window of `window` and gives the keyboard back to
// the window in it that had it when it was last left (for another window of
// ours or another program), or to the top-level window itself when that one
// is gone, hidden or disabled. Nothing changes while the keyboard is in the
// window already. Returns the window that was active.
HWindow SetActiveWindow(HWindow window);
// Brings the top-level window of `window` to the top and, unless the
// keyboard is in it already, activates it as SetActiveWindow does.
bool SetForegroundWindow(HWindow window);

// Bit 15 set when the key is down (VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON,
// VK_RBUTTON, VK_MBUTTON and any key seen going down); bit 0 toggled state.
std::int16_t GetKeyState(int virtualKey);
bool GetCursorPos(Point* screen);

// Arms leave and/or hover tracking for a window (one shot each: after
// WM_MOUSELEAVE or WM_MOUSEHOVER the tracking ends). TME_NONCLIENT tracks
// the non-client area (WM_NCMOUSELEAVE). hoverTimeMs HOVER_DEFAULT is 400 ms.
// The hover rectangle is 4 x 4 pixels around the point where tracking began.
struct TrackMouseEventInfo {
    std::uint32_t flags = 0;
    HWindow window = nullptr;
    std::uint32_t hoverTimeMs = HOVER_DEFAULT;
};
bool TrackMouseEvent(const TrackMouseEventInfo& info);

// ---------------------------------------------------------------------------
// Cursors and icons
// ---------------------------------------------------------------------------
HCursor LoadStandardCursor(int id);  // IDC_*; null for an unknown id
HCursor SetCursor(HCursor cursor);   // returns the previous one
HCursor GetCursor();
// The IDC_* id of a standard cursor (0 for null).
int GetStandardCursorId(HCursor cursor);

// An icon from premultiplied ARGB pixels (copied). Null for a bad size.
HIcon CreateIconFromPixels(int width, int height, const std::uint32_t* pixels);
bool DestroyIcon(HIcon icon);
// The icon's pixels, or null.
const Bitmap* GetIconBitmap(HIcon icon);

}  // namespace Korvane::platform
