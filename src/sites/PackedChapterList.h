// A long chapter list held compactly while it is stored and written: names
// and ids in UTF-8 in one block, with their ends. A list of 200,000 entries
// costs a few megabytes instead of the tens that as many MCChapterItem take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sites/MCChapterItem.h"

namespace Korvane {

class PackedChapterList {
public:
    void Add(std::wstring_view name, std::wstring_view id);
    std::size_t Size() const { return ends_.size() / 2; }
    bool Empty() const { return ends_.empty(); }
    std::wstring Name(std::size_t index) const;
    std::wstring Id(std::size_t index) const;
    // The entry as the list page's table takes it.
    MCChapterItem Item(std::size_t index) const;

private:
    std::string_view Piece(std::size_t piece) const;

    std::string text_;
    std::vector<std::uint32_t> ends_;  // end of each name, then of its id
};

}  // namespace Korvane
