// The text of the reader window's title row.
#pragma once

#include <string>

namespace Korvane {

// "《book》--chapter", leaving out what is empty: no empty brackets and no
// dashes without a chapter after them. Empty when both are.
std::wstring ReaderTitleText(const std::wstring& bookName, const std::wstring& chapterName);

}  // namespace Korvane
