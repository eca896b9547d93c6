// The stable identifier of an exported book.
#pragma once

#include <string>

namespace Korvane {

// "urn:uuid:" and the name-based (version 5, SHA-1) UUID of the book key in
// the program's own namespace, lower-case: the same for every export of a
// book, different between books.
std::wstring BookUuidUrn(const std::wstring& bookKey);

}  // namespace Korvane
