// A web view hosted in a child window: a WebKitGTK view that fills the child
// window (see NativeHost.h) and reports what happens in it to one listener.
//
// Pages get window.external, defined before any page script runs (top frame
// only). Each access to window.external.Name - a call, or a read used as a
// value - becomes a synchronous request that the program answers on the UI
// thread through IWebViewEvents::OnBridgeCall; the page blocks until the
// answer comes. A call is answered only for the document the view currently
// shows, and only when that page is trusted (BridgeTrust.h): each document
// makes a key of its own that its calls carry, a request must come from the
// shown page's origin (a frame of another site gets no answer it can read),
// and only the top document reaches the program: the engine refuses the
// bridge to every frame inside the page (BridgeFrames.h; a file page, whose
// origin a sandboxed frame of any site shares, gets no answer where that rule
// could not be made). A page that may not call is answered before its
// request's body is read. Any other call throws in the page. A navigation to
// the bridge's address (a frame's form posting into the page) is refused.
//
// The host window is told of the pointer input the page gets: left button
// presses and double clicks (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK) and wheel
// turns (WM_MOUSEWHEEL, with MK_CONTROL while Ctrl is down) are posted to it.
// Keys reach it as the window system's key messages. Tab moves between the
// page's own fields; past the last one (Shift+Tab: the first) the page gives
// the keyboard back (OnFocusLeaves), and FocusByTab brings it in again.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Messages.h"
#include "platform/web/ScriptValue.h"

namespace Korvane::platform {

// Answer of the program to a window.external access.
enum class BridgeResult {
    Handled,  // the value (possibly undefined) goes back to the page
    Unknown,  // no such name: the page gets an exception
};

// Command ids of OnCommandStateChange.
inline constexpr int kCommandNavigateForward = 1;
inline constexpr int kCommandNavigateBack = 2;

// Status code of OnNavigateError when the server could not be reached (no
// HTTP status): the connection was refused, the host is unknown, the
// transfer broke off or a local file is missing.
inline constexpr int kNavigateErrorCannotConnect = static_cast<int>(0x800C0004u);
inline constexpr int kNavigateErrorNotFound = static_cast<int>(0x800C0005u);
inline constexpr int kNavigateErrorOther = static_cast<int>(0x800C0002u);

// Why the engine's process that ran a view's pages ended (OnEngineEnded).
enum class EngineEnd {
    Crashed,      // it crashed or was killed
    OutOfMemory,  // it went over the engine's memory limit
    Ended,        // the program ended it
    // The network process of the view's pages ended (past its bound, a
    // crash, a kill) and the program ended the page with it: no fault of the
    // page's own, for a view of the program's own pages (a view kept apart,
    // WebViewOptions::ownEngine, hears Ended, as its pages may have caused it).
    NetworkEnded,
};

class IWebViewEvents {
public:
    // A navigation of the top frame (mainFrame: the view's own page) or of a
    // sub-frame (an iframe, about:srcdoc) is about to start; true cancels it.
    // The view's own loads and sub-frames' "about:" documents are reported
    // when they are decided; a navigation started by a page is reported when
    // its document's response arrives (WebKit tells the frame only then), so
    // a cancel keeps the document from being shown, though its request has
    // gone out. An address of a scheme the engine does not fetch (a
    // program's own command link, a mail link) gets no response: it is
    // reported with its frame when the engine starts on it, nothing of it is
    // ever shown and its failure raises no navigate error; a top frame's
    // mailto: or tel: address that is not cancelled goes to the desktop
    // (SetOutsideOpener) when the user started the navigation: a click or a
    // key press of the user's in the view (not one a program sent; any key
    // but Escape and the modifiers alone, as browsers count a user's
    // activation) lets one such address out, and none goes without one (a
    // page's script that moves there by itself hands out nothing).
    // Only the top frame's such addresses are the page's commands.
    // frameName: the target frame named by the page, when WebKit gives it.
    virtual bool OnBeforeNavigate(const std::wstring& uri, const std::wstring& frameName,
                                  bool mainFrame) = 0;
    // The top frame's new document has started to arrive.
    virtual void OnNavigateComplete(const std::wstring& uri) = 0;
    // The top frame's document has finished loading; once per load.
    virtual void OnDocumentComplete(const std::wstring& uri) = 0;
    // The top frame's navigation failed: an HTTP status of 400 or more, or
    // one of the kNavigateError codes. True cancels the error page: the
    // server's page for the status is not shown and the previous page stays.
    // After a failure to connect the previous page stays either way.
    virtual bool OnNavigateError(const std::wstring& uri, int statusCode) = 0;
    // The address of the document shown changed (a new document, or a move
    // within the same one).
    virtual void OnLocationChange(const std::wstring& uri) = 0;
    virtual void OnTitleChange(const std::wstring& title) = 0;
    virtual void OnProgressChange(int progress, int progressMax) = 0;
    // The address under the pointer, or empty.
    virtual void OnStatusTextChange(const std::wstring& text) = 0;
    virtual void OnCommandStateChange(int command, bool enabled) = 0;
    // A page, or any frame in it, asks for a new window (a link with a
    // target, window.open); true cancels. One not cancelled goes to the
    // desktop (SetOutsideOpener) under the top frame's rule for mail links:
    // only when the user started it with a click or a key press in the view
    // (Enter on a focused link), and one for each press (a handler that
    // opens five windows hands out the first), within five seconds of the
    // press and on the page it was made in.
    // A script's window.open without the user's input (at load, from a
    // timer, a click it made itself) is refused by the engine and not
    // reported; the page gets null.
    virtual bool OnNewWindow(const std::wstring& uri, const std::wstring& referrer) = 0;
    // window.external.<name> of a trusted page; arguments in the page's order.
    virtual BridgeResult OnBridgeCall(const std::wstring& name, bool propertyGet,
                                      const std::vector<ScriptValue>& arguments,
                                      ScriptValue* result) = 0;
    // The engine's process that ran the view's page has ended: the page is
    // gone (the view has no document, page functions are not called and a
    // call still running reports a failure) and nothing more of it arrives.
    // The view shows nothing new until it loads an address again (LoadUri,
    // Reload), which starts a new process.
    virtual void OnEngineEnded(EngineEnd reason) = 0;
    // Tab (forward) moved the page's focus past its last field, or
    // Shift+Tab past its first: the page has no focused field now and the
    // keyboard is the window's to move on to its next (previous) control.
    // Until it does, the view keeps the keyboard.
    virtual void OnFocusLeaves(bool forward) = 0;

protected:
    ~IWebViewEvents() = default;
};

struct WebViewOptions {
    bool contextMenu = true;  // the page's context menu
    bool scrollBars = true;   // false: the document does not scroll by itself (no bars)
    // Read when the view is made: its pages (a service's, not the program's
    // own) run apart from the program's, in an engine context of their own,
    // so that the end of that context's network process (its cookies, page
    // storage and connections) ends no page of the program's.
    bool ownEngine = false;
};

class WebView {
public:
    // Puts a new view into the child window `host`. Null on the offscreen
    // backend or when the view cannot be made.
    static std::unique_ptr<WebView> Create(HWindow host, const WebViewOptions& options);
    virtual ~WebView() = default;

    // The listener may be null (events are dropped, bridge calls refused).
    virtual void SetEvents(IWebViewEvents* events) = 0;
    virtual void SetOptions(const WebViewOptions& options) = 0;

    // Loads an address (UTF-8). An absolute file path is taken as a file://
    // address. The first loads of a process may wait a moment until the
    // engine has made the rule that keeps frames off the bridge.
    virtual void LoadUri(const std::string& uri) = 0;
    virtual void Reload() = 0;
    // True once a document has been committed.
    virtual bool HasDocument() const = 0;
    // Tab into the page from the window's controls: the view takes the
    // keyboard and the page's focus goes to its first field (forward) or
    // last, whatever field it had before. A page without one keeps the
    // keyboard with none focused (so that its keys scroll it); the next Tab
    // gives it back (OnFocusLeaves).
    virtual void FocusByTab(bool forward) = 0;

    // Calls the page's global function `name` with text arguments, passed to
    // it in this order as typed values (no script source is made from them).
    // `done` (may be empty) gets true and the function's result when it ran
    // without throwing (a result that is no string, number, boolean or null
    // comes as its text), false when the page has no such function or it
    // threw. False when nothing could be started (no document).
    using CallDone = std::function<void(bool ok, const ScriptValue& result)>;
    virtual bool CallFunction(const std::wstring& name, const std::vector<std::wstring>& arguments,
                              CallDone done) = 0;
};

// How the view hands an address to the desktop: a page's request for a new
// window and a top frame's mail or telephone link, when not cancelled, only
// as IWebViewEvents says (a mail or telephone address with only the
// parameters such a link needs: OutsideAddress.h). By default an http or
// https address goes to the desktop's browser and a mailto: or tel: address
// to its program for it; other schemes are never opened. Tests replace it; an
// empty function restores the default.
void SetOutsideOpener(std::function<void(const std::string& uri)> opener);

// Makes a file:// address of an absolute path; other text is returned as is.
std::string AddressToUri(const std::wstring& address);

}  // namespace Korvane::platform
