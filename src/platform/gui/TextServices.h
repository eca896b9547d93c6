// Windowless text services: a multi-line plain-text editor without a window
// of its own. A host (the framework's rich edit) gives it a client rectangle,
// a character and a paragraph format and the edit style, feeds it the window
// messages that concern it (keys, characters, mouse, focus, timers, scroll
// requests) and lets it draw into the window's device context. The services
// call back into the host for everything window-related: repaints, the
// caret, the scroll bars, the mouse capture, timers, the focus and their
// notifications (EN_CHANGE, EN_MAXTEXT).
//
// The text is held as plain text (one format for the whole text); paragraphs
// end with '\n'. Lengths and the text limit count UTF-16 units, as the
// stored formats of the programs do. The caret is drawn by the services
// themselves (blinking on a host timer) and its place reported to the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Draw.h"
#include "platform/gui/Messages.h"
#include "platform/gui/NativeEdit.h"
#include "platform/gui/Window.h"

namespace Korvane::platform {

// Edit styles read by the services, besides those of NativeEdit.h.
inline constexpr std::uint32_t ES_CENTER = 0x0001;
inline constexpr std::uint32_t ES_RIGHT = 0x0002;
inline constexpr std::uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr std::uint32_t ES_NOHIDESEL = 0x0100;
inline constexpr std::uint32_t ES_DISABLENOSCROLL = 0x2000;

// Property bits (TxGetPropertyBits, OnTxPropertyBitsChange).
inline constexpr std::uint32_t TXTBIT_RICHTEXT = 0x1;
inline constexpr std::uint32_t TXTBIT_MULTILINE = 0x2;
inline constexpr std::uint32_t TXTBIT_READONLY = 0x4;
inline constexpr std::uint32_t TXTBIT_USEPASSWORD = 0x10;
inline constexpr std::uint32_t TXTBIT_HIDESELECTION = 0x20;
inline constexpr std::uint32_t TXTBIT_WORDWRAP = 0x400;
inline constexpr std::uint32_t TXTBIT_VIEWINSETCHANGE = 0x2000;
inline constexpr std::uint32_t TXTBIT_BACKSTYLECHANGE = 0x4000;
inline constexpr std::uint32_t TXTBIT_MAXLENGTHCHANGE = 0x8000;
inline constexpr std::uint32_t TXTBIT_SCROLLBARCHANGE = 0x10000;
inline constexpr std::uint32_t TXTBIT_CHARFORMATCHANGE = 0x20000;
inline constexpr std::uint32_t TXTBIT_PARAFORMATCHANGE = 0x40000;
inline constexpr std::uint32_t TXTBIT_CLIENTRECTCHANGE = 0x100000;
inline constexpr std::uint32_t TXTBIT_ALL = 0xFFFFFFFFu;

// Messages of the services.
inline constexpr std::uint32_t EM_REPLACESEL =
    0x00C2;  // wParam: undoable (ignored); lParam: const wchar_t*
// WM_VSCROLL / WM_HSCROLL: the request in the low word of wParam; for
// SB_THUMBPOSITION and SB_THUMBTRACK the new position in lParam (whole, not
// cut to the 16 bits of wParam's high word).
inline constexpr std::uint32_t EM_EXGETSEL = 0x0434;  // lParam: TextRange* (UTF-16 offsets)
inline constexpr std::uint32_t EM_EXSETSEL =
    0x0437;  // lParam: const TextRange*; max -1: to the end
inline constexpr std::uint32_t EM_GETEVENTMASK = 0x043B;
inline constexpr std::uint32_t EM_SETEVENTMASK = 0x0445;     // lParam: mask; result: the old mask
inline constexpr std::uint32_t EM_GETTEXTLENGTHEX = 0x045F;  // result: length in UTF-16 units
inline constexpr std::uint32_t EM_SETLANGOPTIONS = 0x0478;

inline constexpr std::uint32_t ENM_CHANGE = 0x1;
inline constexpr std::uint16_t EN_REQUESTRESIZE = 0x0701;

// Scroll bars and scroll requests.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_BOTH = 3;
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int ESB_ENABLE_BOTH = 0;
inline constexpr int ESB_DISABLE_BOTH = 3;

// Paragraph alignments.
inline constexpr int PFA_LEFT = 1;
inline constexpr int PFA_RIGHT = 2;
inline constexpr int PFA_CENTER = 3;

// The caret's blink timer id (TxSetTimer) and period.
inline constexpr unsigned kCaretTimerId = 0x7E01;
inline constexpr unsigned kCaretBlinkMs = 530;

struct TextRange {
    long min = 0;
    long max = 0;
};

struct TextCharFormat {
    FontDesc font;                      // face, pixel height, bold, italic, underline
    std::uint32_t color = 0xFF000000u;  // ARGB
};

struct TextParaFormat {
    int alignment = PFA_LEFT;
    int tabStop = 48;  // pixels
};

class ITextHost {
public:
    virtual void TxShowScrollBar(int bar, bool show) = 0;
    virtual void TxEnableScrollBar(int bar, int arrows) = 0;
    virtual void TxSetScrollRange(int bar, int minPos, int maxPos, bool redraw) = 0;
    virtual void TxSetScrollPos(int bar, int pos, bool redraw) = 0;
    virtual void TxInvalidateRect(const Rect* rect) = 0;
    virtual void TxViewChange(bool update) = 0;
    virtual bool TxCreateCaret(int width, int height) = 0;
    virtual bool TxShowCaret(bool show) = 0;
    virtual bool TxSetCaretPos(int x, int y) = 0;
    virtual bool TxSetTimer(unsigned id, unsigned ms) = 0;
    virtual void TxKillTimer(unsigned id) = 0;
    virtual void TxSetCapture(bool capture) = 0;
    virtual void TxSetFocus() = 0;
    virtual void TxSetCursor(HCursor cursor) = 0;
    virtual Rect TxGetClientRect() = 0;
    virtual const TextCharFormat& TxGetCharFormat() = 0;
    virtual const TextParaFormat& TxGetParaFormat() = 0;
    virtual bool TxGetBackTransparent() = 0;
    virtual int TxGetMaxLength() = 0;
    virtual std::uint32_t TxGetScrollBars() = 0;
    virtual wchar_t TxGetPasswordChar() = 0;
    virtual std::uint32_t TxGetPropertyBits(std::uint32_t mask) = 0;
    virtual void TxNotify(std::uint32_t code, void* data) = 0;

protected:
    ~ITextHost() = default;
};

class TextServices {
public:
    // Services bound to a host that outlives them.
    static std::unique_ptr<TextServices> Create(ITextHost* host);
    ~TextServices();
    TextServices(const TextServices&) = delete;
    TextServices& operator=(const TextServices&) = delete;

    // Handles one message. True when the services took it (result set).
    bool TxSendMessage(std::uint32_t message, WParam wParam, LParam lParam, LResult* result);
    // Draws the text, the selection and the caret into `client`, limited to
    // `update`.
    void TxDraw(DeviceContext& dc, const Rect& client, const Rect& update, bool active);
    // The height the text needs at `width` pixels.
    int TxGetNaturalHeight(int width);
    // The host changed the properties named by mask.
    void OnTxPropertyBitsChange(std::uint32_t mask, std::uint32_t bits);
    bool OnTxInPlaceActivate();
    void OnTxInPlaceDeactivate();
    // Sets the I-beam over the text; false when the point is outside.
    bool OnTxSetCursor(int x, int y);
    // Replaces the whole text (no notification); false when it cannot.
    bool TxSetText(const std::wstring& text);
    std::wstring TxGetText() const;

    // State, for the host and for tests.
    // The selection in character offsets: the anchor in min, the caret in max.
    TextRange GetSelection() const;
    int GetScrollY() const;
    int GetScrollX() const;
    int GetLineCount() const;
    int GetLineHeight() const;
    Rect GetCaretRect() const;  // client coordinates; empty when not shown
    bool IsFocused() const;

    struct Impl;

private:
    TextServices();
    std::unique_ptr<Impl> impl_;
};

}  // namespace Korvane::platform
