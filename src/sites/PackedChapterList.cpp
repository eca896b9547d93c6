#include "sites/PackedChapterList.h"

#include "base/Strings.h"

namespace Korvane {

void PackedChapterList::Add(std::wstring_view name, std::wstring_view id) {
    // A page is at most a few tens of megabytes, far below 4 GB of text.
    text_ += WideToUtf8(name);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_ += WideToUtf8(id);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

std::string_view PackedChapterList::Piece(std::size_t piece) const {
    const std::size_t start = piece == 0 ? 0 : ends_[piece - 1];
    return std::string_view(text_).substr(start, ends_[piece] - start);
}

std::wstring PackedChapterList::Name(std::size_t index) const {
    return Utf8StringToWide(Piece(2 * index));
}

std::wstring PackedChapterList::Id(std::size_t index) const {
    return Utf8StringToWide(Piece(2 * index + 1));
}

MCChapterItem PackedChapterList::Item(std::size_t index) const {
    MCChapterItem item;
    item.ChapterName = Name(index);
    item.ChapterID = Id(index);
    return item;
}

}  // namespace Korvane
