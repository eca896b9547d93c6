#include <gtest/gtest.h>

#include <string>

#include "base/Strings.h"
#include "base/http/MCWinHttp.h"
#include "sites/SitePage.h"

namespace Korvane {
namespace {

// The page the request's body gives, as the rules read it.
std::string PageOf(const std::wstring& charset, const std::string& body) {
    MCWinHttp request;
    request.Body.Assign(reinterpret_cast<const unsigned char*>(body.data()), body.size());
    request.BodyDecoded = true;
    const SitePage page(charset, &request);
    return std::string(page.Text());
}

// What decoding the whole body to wide text and back gives.
std::string ThroughWide(const std::wstring& charset, const std::string& body) {
    return WideToAnsi(DecodeByCharset(charset, body.substr(0, body.find('\0'))));
}

TEST(SitePage, ReadsTheBodyInTheAnsiFormWithoutAWholeWideCopy) {
    const std::string chinese = "\xe7\xac\xac\xe4\xb8\x80\xe7\xab\xa0";  // 第一章 in UTF-8
    // Pieces of 64 KiB: sequences that straddle a piece's end, an ill-formed
    // sequence after the first piece, a character outside the ANSI code page
    // and a NUL byte that ends the page.
    std::string straddling(65535, 'x');
    straddling += chinese + "<b>" + chinese + "</b>";
    const std::string illFormed = std::string(70000, 'y') + "ok\xff" + "after";
    const std::string outside = "<b>\xea\xb0\x80" + chinese + "</b>";
    const std::string nul = "<b>a</b>" + std::string(1, '\0') + "<b>b</b>";
    for (const std::string& body : {straddling, illFormed, outside, nul}) {
        EXPECT_EQ(PageOf(L"UTF-8", body), ThroughWide(L"utf-8", body)) << body.size();
    }
    EXPECT_EQ(PageOf(L"utf-8", illFormed).substr(70000), "ok");

    // A page in the ANSI code page is its own bytes up to the first NUL.
    const std::string gbk = "<b>\xb5\xda\xd2\xbb\xd5\xc2</b>";
    EXPECT_EQ(PageOf(L"gbk", gbk), gbk);
    EXPECT_EQ(PageOf(L"", gbk + '\0' + "tail"), gbk);
    EXPECT_EQ(PageOf(L"gbk", ""), "");
}

}  // namespace
}  // namespace Korvane
