// Handing an address to the desktop: the one way the programs open an
// address outside themselves (a page's link, a web site, a folder).
#pragma once

#include <string>

namespace Korvane::platform {

// Starts the desktop's default handler for the address: the program set for
// its scheme (x-scheme-handler/<scheme>: a browser for http and https, a mail
// program for mailto:), or for a file:// address the program set for the
// file's type (a file manager for a folder), as GIO finds them in the user's
// and the system's mimeapps.list and .desktop files. The handler gets the
// address as one argument of its own (its Exec line is split without a
// shell): the address itself where its Exec line takes addresses (%u, %U),
// the file's path for a file:// address where it takes files (%f, %F), as a
// file manager's often does. It runs on its own: nothing waits for it.
// False when no handler is set or known for the address, or it cannot be
// started.
//
// Finding the handler reads local files only (for a file:// address the
// file's type too) and nothing waits for the handler, so the call is short
// enough for the UI thread. It needs no window system (no launch context is
// given) and may run on any thread: GIO locks its table of handlers.
bool OpenWithDesktop(const std::string& uri);

// Whether the address starts with "http://", "https://" or "file:" (without
// regard to case).
bool IsBrowserAddress(const std::wstring& url);

// Opens an http, https or file address with OpenWithDesktop: a web page in
// the user's browser, a folder in the file manager. False for any other kind
// of address, and when the desktop has no handler for it or cannot start it.
bool OpenUrl(const std::wstring& url);

}  // namespace Korvane::platform
