// An address dropped on a web view, read the way the engine reads it before
// it navigates there, so that a drop is known whatever spelling it came in.
#pragma once

#include <string>
#include <vector>

namespace Korvane::platform {

// The address `uri` as the engine writes it after parsing it (the WHATWG URL
// rules), without its fragment; "" when the engine takes it for no address.
//  - Leading and trailing control characters and spaces go, tabs and line
//    breaks inside go; the scheme is lower case.
//  - Web schemes (http, https, ws, wss, ftp, file): a backslash is a slash;
//    the host is percent-decoded, lower case, international names in their
//    ASCII form, an IPv4 address in any of its spellings (decimal, octal,
//    hexadecimal, fewer than four parts, one number) dotted decimal, IPv6
//    compressed in brackets; the scheme's own port goes; "file://localhost/"
//    is "file:///"; the path's "." and ".." (also written "%2e") are
//    resolved and an empty path is "/".
//  - Spaces, quotes, angle brackets, controls and non-ASCII characters
//    (UTF-8) are percent-encoded where the engine encodes them; encodings
//    already there stay as written.
std::string CanonicalAddress(const std::string& uri);

// Whether two addresses lead to the same place: the same canonical form, or,
// where the engine takes one of them for no address, the same text.
bool SameAddress(const std::string& a, const std::string& b);

// What the last drag over a view carried and whether the engine's own
// navigation for its drop may still come.
//
// WebKit takes the top frame to a link or file dropped where the page does
// not take the drop itself. Its navigation looks like any of the page's own
// (no user gesture, of no particular type), and the engine ends the drop
// with the source before it even starts that navigation. What tells them
// apart is the page's process, which handles one message at a time:
//  - a page that takes the drop prevents its drop event's default, and then
//    the engine starts no navigation for the drop: from the end of that
//    event's dispatch on (PageTook) the page goes where it likes, at once or
//    by a timer;
//  - for a page that does not take it (no drop event, or one whose default
//    it left to the engine), the engine's navigation is decided while the
//    page's process handles the drop: one matching navigation is refused
//    (TakeDropNavigation), and after it the addresses no longer count;
//  - a script sent to the page's process after the engine passed the drop
//    on is answered after whatever the drop started there (EngineDone): a
//    drop that led to no navigation (text, an address the engine does not
//    load) counts no longer.
// The user's next press or key in the view, and the next document, end a
// drop's time as well (Forget).
class DropWindow {
public:
    // A drag not seen before: what the last one carried no longer counts.
    void Start() { Forget(); }
    void Add(std::string address) { addresses_.push_back(std::move(address)); }
    // The drag was dropped on the view; the number names this drop.
    unsigned Dropped() {
        dropped_ = true;
        return ++drops_;
    }
    void PageTook() {
        if (dropped_) Forget();
    }
    void EngineDone(unsigned drop) {
        if (drop == drops_) Forget();
    }
    // Whether a navigation to `address` is the engine's own for the drop:
    // one of its addresses however written, while its time lasts.
    bool TakeDropNavigation(const std::string& address);
    void Forget() {
        addresses_.clear();
        dropped_ = false;
    }

private:
    std::vector<std::string> addresses_;
    bool dropped_ = false;
    unsigned drops_ = 0;
};

}  // namespace Korvane::platform
