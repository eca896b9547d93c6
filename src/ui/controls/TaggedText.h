// Outside text (a book title, an author, a status line) inside the tagged
// text of labels with "htmltext": escaped, it shows as it stands, so tags
// in it ({n}, {c ...}, <x 500> ...) can neither hide nor move the text.
#pragma once

#include <string>

namespace Korvane {

// The text with each tag character ({ } < >) written in its literal form.
std::wstring EscapeTaggedText(const std::wstring& text);

}  // namespace Korvane
