// The faces a page draws in: a Windows face name that settings and pages
// use reaches the installed face that stands in for it, so choosing another
// name changes the drawn face.
#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

// Draws a line of text in the named family (a CSS family list) on a canvas
// and gives a digest of its pixels: the same digest is the same face.
const char* kFacePage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>faces</title><script>
function face(family) {
  var c = document.createElement("canvas");
  c.width = 400; c.height = 80;
  var g = c.getContext("2d");
  g.fillStyle = "#fff"; g.fillRect(0, 0, 400, 80);
  g.fillStyle = "#000"; g.font = "48px " + family;
  g.fillText("永和宋黑文字", 4, 60);
  var d = g.getImageData(0, 0, 400, 80).data, h = 0;
  for (var i = 0; i < d.length; i += 4) h = (h * 31 + d[i]) | 0;
  return String(h);
}
</script></head><body></body></html>)";

TEST_F(WebTest, AWindowsFaceNameDrawsInTheFaceThatStandsInForIt) {
    std::ofstream(pages_ / "faces.html", std::ios::binary) << kFacePage;
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("faces.html")));
    const auto face = [&](const std::wstring& family) {
        EXPECT_EQ(Call(b, L"face", {family}), UI_S_OK) << platform::WideToUtf8(family);
        return lastValue_.AsText();
    };
    const std::wstring sans = face(L"\"Noto Sans CJK SC\"");
    const std::wstring serif = face(L"\"Noto Serif CJK SC\"");
    if (sans == serif) GTEST_SKIP() << "the Noto CJK faces are not installed";
    struct Case {
        const wchar_t* family;
        const std::wstring& drawn;
    };
    const Case cases[] = {
        {L"\"微软雅黑\"", sans},     {L"\"Microsoft YaHei\"", sans}, {L"\"黑体\"", sans},
        {L"\"宋体\", serif", serif}, {L"\"SimSun\"", serif},         {L"\"新宋体\"", serif},
    };
    for (const Case& c : cases)
        EXPECT_EQ(face(c.family), c.drawn) << platform::WideToUtf8(c.family);
}

}  // namespace
}  // namespace Korvane::webtest
