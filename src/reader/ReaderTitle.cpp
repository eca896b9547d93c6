#include "reader/ReaderTitle.h"

namespace Korvane {

std::wstring ReaderTitleText(const std::wstring& bookName, const std::wstring& chapterName) {
    std::wstring text;
    if (!bookName.empty()) text = L"《" + bookName + L"》";
    if (!chapterName.empty()) text += (text.empty() ? L"" : L"--") + chapterName;
    return text;
}

}  // namespace Korvane
