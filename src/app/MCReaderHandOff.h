// Handing a book to the reader: the hand-off block (ZRDataShare) is filled,
// then the running reader is raised and told with 2028, or the reader is
// started beside the program with its start option.
#pragma once

#include <string>

namespace Korvane {

struct MCReaderHandOff {
    std::wstring siteId;
    std::wstring storyId;
    // Empty: the reader shows the book's chapter list.
    std::wstring chapterId;
    std::wstring storyName;
    std::wstring author;
    // The block's fifth and sixth extra texts.
    std::wstring extra5;
    std::wstring extra6;
    // From where the user stopped.
    bool continueReading = false;
    // The reader's option when it has to be started ("-read", "-readlist").
    std::wstring startOption;
};

// False when the block cannot be written or the reader neither answers nor
// starts.
bool HandBookToReader(const MCReaderHandOff& book);

}  // namespace Korvane
