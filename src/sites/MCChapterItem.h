// One entry of a parsed chapter list, in page order.
#pragma once

#include <string>

namespace Korvane {

struct MCChapterItem {
    std::wstring SubVolumnsName;  // volume title; empty from every parser
    std::wstring ChapterName;
    std::wstring ChapterID;
    std::wstring ChapterContent;  // empty from the parsers
    bool HaveRead = false;        // shown with class "yidu" in the list page
};

}  // namespace Korvane
