#include <gtest/gtest.h>

#include "reader/ReaderTitle.h"

namespace Korvane {
namespace {

TEST(ReaderTitle, EmptyPartsLeaveNoBracketsOrDashes) {
    const struct {
        const wchar_t* book;
        const wchar_t* chapter;
        const wchar_t* title;
    } cases[] = {
        {L"凡人修仙传", L"第一章 山边小村", L"《凡人修仙传》--第一章 山边小村"},
        {L"凡人修仙传", L"", L"《凡人修仙传》"},
        {L"", L"第一章 山边小村", L"第一章 山边小村"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReaderTitleText(c.book, c.chapter), c.title) << c.book << "|" << c.chapter;
    }
}

}  // namespace
}  // namespace Korvane
