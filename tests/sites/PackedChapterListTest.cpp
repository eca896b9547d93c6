#include <gtest/gtest.h>

#include "sites/PackedChapterList.h"

namespace Korvane {
namespace {

// Names keep what the ANSI code page cannot hold, since the database stores
// them as they were found.
TEST(PackedChapterList, GivesBackEveryEntryAsAdded) {
    const std::pair<std::wstring, std::wstring> entries[] = {
        {L"第一章 归途", L"1"}, {L"\U0001F600 鿿 é", L"a/b?c=1"}, {L"", L""}, {L"三", L"3"}};
    PackedChapterList list;
    EXPECT_TRUE(list.Empty());
    for (const auto& [name, id] : entries) list.Add(name, id);
    ASSERT_EQ(list.Size(), std::size(entries));
    for (std::size_t i = 0; i < list.Size(); ++i) {
        EXPECT_EQ(list.Name(i), entries[i].first) << i;
        EXPECT_EQ(list.Id(i), entries[i].second) << i;
        const MCChapterItem item = list.Item(i);
        EXPECT_EQ(item.ChapterName, entries[i].first);
        EXPECT_EQ(item.ChapterID, entries[i].second);
        EXPECT_FALSE(item.HaveRead);
        EXPECT_TRUE(item.SubVolumnsName.empty());
    }
}

}  // namespace
}  // namespace Korvane
