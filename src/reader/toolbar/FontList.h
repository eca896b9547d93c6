// The font names offered by the reader's font box: the two usual Chinese
// faces first, then the other names that start outside Latin-1 (latest
// first), then the Latin names in the order they were found.
#pragma once

#include <string>
#include <vector>

namespace Korvane {

// Adds a family name found by the font enumeration: one leading '@' (a
// vertical face) is dropped and a name already there is not added again.
void AddFontFamily(std::vector<std::wstring>& names, const std::wstring& family);

// The items of the font box, in display order.
std::vector<std::wstring> OrderFontNames(const std::vector<std::wstring>& names);

// The index of the first item that agrees with the wanted name over the
// shorter of the two lengths, ignoring case; else the first that agrees with
// "宋体"; -1 when neither does.
int FindFontItem(const std::vector<std::wstring>& items, const std::wstring& wanted);

}  // namespace Korvane
