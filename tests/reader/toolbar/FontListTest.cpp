#include <gtest/gtest.h>

#include "reader/toolbar/FontList.h"

namespace Korvane {
namespace {

using Names = std::vector<std::wstring>;

TEST(FontList, UsualFacesFirstThenChineseNamesLatestFirstThenLatinInOrder) {
    Names found;
    for (const wchar_t* f :
         {L"Arial", L"黑体", L"@宋体", L"Tahoma", L"楷体", L"微软雅黑", L"宋体", L"Arial", L""}) {
        AddFontFamily(found, f);
    }
    EXPECT_EQ(found, (Names{L"Arial", L"黑体", L"宋体", L"Tahoma", L"楷体", L"微软雅黑"}));
    EXPECT_EQ(OrderFontNames(found),
              (Names{L"微软雅黑", L"宋体", L"楷体", L"黑体", L"Arial", L"Tahoma"}));
    EXPECT_EQ(OrderFontNames({L"Noto Sans CJK SC", L"DejaVu Sans"}),
              (Names{L"Noto Sans CJK SC", L"DejaVu Sans"}));
    EXPECT_TRUE(OrderFontNames({}).empty());
}

TEST(FontList, FindsTheStoredNameOverTheShorterLengthThenSongTi) {
    const Names items{L"微软雅黑", L"宋体扩展", L"Noto Sans CJK SC", L"DejaVu Sans"};
    struct Case {
        const wchar_t* wanted;
        int index;
    } cases[] = {
        {L"微软雅黑", 0},     {L"noto sans cjk sc", 2},  // case does not matter
        {L"DejaVu", 3},                                  // a stored name shorter than the item
        {L"宋体", 1},                                    // an item longer than the stored name
        {L"Missing Font", 1},                            // unknown: the first Song face
    };
    for (const Case& c : cases) EXPECT_EQ(FindFontItem(items, c.wanted), c.index) << c.wanted;
    EXPECT_EQ(FindFontItem({L"Arial"}, L"Missing"), -1);
}

}  // namespace
}  // namespace Korvane
