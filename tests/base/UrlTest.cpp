#include <gtest/gtest.h>

#include "base/Strings.h"
#include "base/StringsOracle.h"
#include "base/UrlCoding.h"

namespace Korvane {
namespace {

TEST(UrlEncode, AgreesWithPythonQuotePlus) {
    // quote_plus keeps '~' and knows only the blank as white space; the
    // other differences are checked below.
    std::string all;
    for (int c = 1; c < 256; ++c) {
        if (c != '~' && !(c >= '\t' && c <= '\r')) all.push_back(static_cast<char>(c));
    }
    const std::vector<std::string> inputs = {"", "a b/c", "\xe4\xb8\xad\xe6\x96\x87 x", all};
    bool ok = false;
    const auto lines = testing::RunPython(
        std::string(testing::kPythonPrologue) +
            "from urllib.parse import quote_plus\n"
            "for i in range(1, len(sys.argv)): print(quote_plus(A(i), safe='*@'))\n",
        inputs, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(UrlEncode(inputs[i]), lines[i]) << i;
}

TEST(UrlEncode, WhiteSpaceAndTilde) {
    EXPECT_EQ(UrlEncode("a\tb\nc\vd\fe\rf g"), "a+b+c+d+e+f+g");
    EXPECT_EQ(UrlEncode("~*-.@_"), "%7E*-.@_");
    EXPECT_EQ(UrlEncode(std::string("\0", 1)), "%00");
}

TEST(UrlEncode, TextInUtf8OrAnsi) {
    EXPECT_EQ(UrlEncodeText(L"\u4e2d\u6587 a", true), L"%E4%B8%AD%E6%96%87+a");
    EXPECT_EQ(UrlEncodeText(L"\u4e2d\u6587 a", false), L"%D6%D0%CE%C4+a");
    EXPECT_EQ(UrlEncodeText(L"\uac00", false), L"%827%CF5");  // GB18030: 82 37 CF 35
}

TEST(CombineUrl, AgreesWithPythonUrljoin) {
    const std::vector<std::wstring> bases = {L"http://a/b/c/d;p?q",
                                             L"http://www.site.com/book/12/index.html",
                                             L"https://site.cn", L"http://site.cn/dir/"};
    const std::vector<std::wstring> links = {L"g",
                                             L"./g",
                                             L"g/",
                                             L"/g",
                                             L"//g",
                                             L"?y",
                                             L"g?y",
                                             L"#s",
                                             L"g#s",
                                             L"g?y#s",
                                             L";x",
                                             L"g;x",
                                             L".",
                                             L"./",
                                             L"..",
                                             L"../",
                                             L"../g",
                                             L"../..",
                                             L"../../",
                                             L"../../g",
                                             L"../../../g",
                                             L"/./g",
                                             L"/../g",
                                             L"g.",
                                             L".g",
                                             L"g..",
                                             L"..g",
                                             L"./../g",
                                             L"./g/.",
                                             L"g/./h",
                                             L"g/../h",
                                             L"g;x=1/./y",
                                             L"g;x=1/../y",
                                             L"g?y/./x",
                                             L"g#s/../x",
                                             L"123.html",
                                             L"/book/\u4e2d.jpg",
                                             L"https://other/x",
                                             L"a b.html",
                                             L"%20x"};
    std::vector<std::string> args;
    for (const auto& b : bases) {
        for (const auto& l : links) {
            args.push_back(WideToUtf8(b));
            args.push_back(WideToUtf8(l));
        }
    }
    bool ok = false;
    const auto lines = testing::RunPython(
        std::string(testing::kPythonPrologue) +
            "from urllib.parse import urljoin\n"
            "for i in range(1, len(sys.argv), 2):\n"
            "    print(urljoin(A(i).decode(), A(i + 1).decode()).encode().hex())\n",
        args, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), args.size() / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring base = Utf8StringToWide(args[2 * i]),
                           link = Utf8StringToWide(args[2 * i + 1]);
        EXPECT_EQ(WideToUtf8(CombineUrl(link, base)), testing::BytesOfHex(lines[i]))
            << base << L" + " << link;
    }
}

TEST(ResolveUrl, LinksOnAPage) {
    const std::wstring page = L"http://www.site.com/book/1.html";
    struct Case {
        const wchar_t* link;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"images/x.jpg", L"http://www.site.com/images/x.jpg"},  // relative to the site root
        {L"x.jpg", L"http://www.site.com/book/x.jpg"},           // relative to the page's folder
        {L"./x.jpg", L"http://www.site.com/book/x.jpg"},
        {L"../x.jpg", L"http://www.site.com/x.jpg"},
        {L"/cover/x.jpg", L"http://www.site.com/cover/x.jpg"},
        {L"http://img.cdn.com/x.jpg", L"http://img.cdn.com/x.jpg"},
        {L"//img.cdn.com/httpdocs/x.jpg",
         L"//img.cdn.com/httpdocs/x.jpg"},  // holds "http": unchanged
        {L"2.html?page=3", L"http://www.site.com/book/2.html?page=3"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveUrl(c.link, page), c.expected) << c.link;
}

// A folder's '#', '?', '%' or blank stays part of the path; a mark added
// after the address is the page's own.
TEST(FileUrlOf, EveryByteThatMeansSomethingInAnAddressIsEncoded) {
    struct Case {
        std::wstring path;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"/home/a/model/search_none.html", L"file:///home/a/model/search_none.html"},
        {L"/data/书 架/#1?x%/p.html", L"file:///data/%E4%B9%A6%20%E6%9E%B6/%231%3Fx%25/p.html"},
        {L"/a-b_c.d~e", L"file:///a-b_c.d~e"},
        {L"/home/u/.local/share/qelvo/css/", L"file:///home/u/.local/share/qelvo/css/"},
        {L"/x/~a_b-c.d'\"", L"file:///x/~a_b-c.d%27%22"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileUrlOf(c.path), c.expected);
}

}  // namespace
}  // namespace Korvane
