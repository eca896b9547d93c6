// A downloaded page in the form the site rules read it, and the budget of
// its parse.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/RegexBudget.h"

namespace Korvane {

class MCWinHttp;

// The page's text in the ANSI code page, where the rules' expressions
// run. A page in the ANSI code page is read in place from the request's
// body; a UTF-8 page is converted once, piece by piece, so a page costs at
// most one copy of itself however many patterns read it.
class SitePage {
public:
    // The body of a finished request up to its first NUL byte, in the
    // site's charset: "utf-8" (any case) or else the ANSI code page. The
    // request must keep its body while the page is used.
    SitePage(const std::wstring& charset, MCWinHttp* request);
    // A page held as wide text.
    SitePage(const std::wstring& page);  // NOLINT(google-explicit-constructor)
    SitePage(const wchar_t* page);       // NOLINT(google-explicit-constructor)
    SitePage(const SitePage&) = delete;
    SitePage& operator=(const SitePage&) = delete;

    std::string_view Text() const { return text_; }

private:
    std::string own_;
    std::string_view text_;
};

// UTF-8 bytes in the ANSI code page: an ill-formed sequence becomes the
// replacement character and decoding goes on, as DecodeByCharset does (one
// bad byte of a site's page must not cost the rest of the page).
std::string Utf8ToAnsi(std::string_view bytes);

// The time the parse of one page may take: every pattern of every field and
// of every entry of a list together.
inline constexpr std::chrono::milliseconds kPageParseBudget{2000};

// The budget of parsing the page a request fetched: kPageParseBudget, ended
// at once when the request is stopped (its owner finishes it, say because
// the book was closed).
ZRRegexBudget PageParseBudget(MCWinHttp* request);

}  // namespace Korvane
