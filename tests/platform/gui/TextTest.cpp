#include <gtest/gtest.h>

#include <map>

#include "platform/gui/Draw.h"
#include "platform/gui/Render.h"

namespace {

using namespace Korvane::platform;

class Fonts : public IFontSource {
public:
    Fonts() {
        FontDesc d;
        d.face = L"微软雅黑";
        d.height = 14;
        fonts_[L""] = Font::Create(d);
        d.height = 28;
        fonts_[L"big"] = Font::Create(d);
        d.height = 14;
        d.bold = true;
        fonts_[L"bold"] = Font::Create(d);
    }
    FontPtr GetFontByName(const std::wstring& name) override {
        auto it = fonts_.find(name);
        return it == fonts_.end() ? fonts_[L""] : it->second;
    }
    FontPtr Default() { return fonts_[L""]; }

private:
    std::map<std::wstring, FontPtr> fonts_;
};

// Pixels outside `inside` that are not `background`.
int CountOutside(const Bitmap& b, const Rect& inside, std::uint32_t background) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (!inside.Contains({x, y}) && b.GetPixel(x, y) != background) ++n;
        }
    }
    return n;
}

// Fully covered pixels (alpha 255) inside a column range and whether each has `colour`.
struct Coverage {
    int solid = 0;
    int wrongColour = 0;
};
Coverage SolidPixels(const Bitmap& b, int x0, int x1, std::uint32_t colour) {
    Coverage c;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            std::uint32_t p = b.GetPixel(x, y);
            if ((p >> 24) == 0xFF) {
                ++c.solid;
                if (p != colour) ++c.wrongColour;
            }
        }
    }
    return c;
}

TEST(FontMapping, WindowsFacesMapToInstalledCjkFamilies) {
    struct Case {
        const wchar_t* face;
        const char* first;
    } cases[] = {{L"宋体", "Noto Serif CJK SC"},
                 {L" SimSun ", "Noto Serif CJK SC"},
                 {L"微软雅黑", "Noto Sans CJK SC"},
                 {L"黑体", "Noto Sans CJK SC"},
                 {L"MS Shell Dlg 2", "Noto Sans CJK SC"},
                 {L"Microsoft YaHei", "Noto Sans CJK SC"},
                 {L"ARIAL", "Noto Sans CJK SC"},
                 {L"楷体", "AR PL UKai CN"},
                 {L"Courier New", "Noto Sans Mono CJK SC"},
                 {L"", "Noto Sans CJK SC"},
                 {L"No Such Face 123", "Noto Sans CJK SC"}};
    for (const auto& c : cases) {
        std::string family = MapFontFamily(c.face);
        EXPECT_EQ(family.substr(0, family.find(',')), c.first) << family;
    }
    // An installed family is kept, with the CJK fallbacks behind it.
    EXPECT_EQ(MapFontFamily(L"DejaVu Sans").rfind("DejaVu Sans,Noto Sans CJK SC", 0), 0u);
}

TEST(FontMetrics, HeightCoversTheEmAndBoldIsKept) {
    Fonts fonts;
    const TextMetrics& m = fonts.Default()->Metrics();
    EXPECT_GE(m.height, 14);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GE(m.maxCharWidth, 14);
    EXPECT_TRUE(fonts.GetFontByName(L"bold")->Desc().bold);
    EXPECT_GT(fonts.GetFontByName(L"big")->Metrics().height, m.height);
    FontDesc negative;
    negative.height = -14;
    EXPECT_EQ(Font::Create(negative)->Metrics().height, m.height);
}

TEST(DrawText, CalcRectMeasuresLinesAndPrefixes) {
    Fonts fonts;
    DeviceContext dc;
    dc.SelectFont(fonts.Default());
    const int h = dc.GetTextMetrics().height;
    struct Case {
        const wchar_t* text;
        std::uint32_t format;
        int lines;
    } cases[] = {{L"书名", 0, 1},
                 {L"ab\ncd", 0, 2},
                 {L"ab\r\ncd", 0, 2},
                 {L"ab\n\ncd", 0, 3},
                 {L"ab\ncd", DT_SINGLELINE, 1}};
    for (const auto& c : cases) {
        Rect r{5, 5, 5, 5};
        int height = dc.DrawText(c.text, r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.lines * h) << c.text;
        EXPECT_EQ(r.Height(), c.lines * h) << c.text;
        EXPECT_GT(r.Width(), 0);
        EXPECT_EQ(r.left, 5);
    }
    Rect plain{0, 0, 0, 0}, prefixed{0, 0, 0, 0}, literal{0, 0, 0, 0};
    dc.DrawText(L"File", plain, DT_CALCRECT);
    dc.DrawText(L"&File", prefixed, DT_CALCRECT);
    dc.DrawText(L"&File", literal, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(prefixed.Width(), plain.Width());
    EXPECT_GT(literal.Width(), plain.Width());
}

TEST(DrawText, WordBreakAndEllipsesStayInsideTheWidth) {
    Fonts fonts;
    DeviceContext dc;
    dc.SelectFont(fonts.Default());
    const std::wstring longText =
        L"The quick brown fox jumps over the lazy dog 敏捷的棕色狐狸跳过了懒狗";
    Rect wrapped{0, 0, 120, 0};
    int height = dc.DrawText(longText, wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(height, 3 * dc.GetTextMetrics().height);
    EXPECT_LE(wrapped.Width(), 120);
    for (std::uint32_t ellipsis : {DT_END_ELLIPSIS, DT_PATH_ELLIPSIS}) {
        Rect r{0, 0, 120, 0};
        dc.DrawText(L"/home/reader/books/a-very-long-folder-name/chapter-0001.txt", r,
                    DT_CALCRECT | DT_SINGLELINE | ellipsis);
        EXPECT_LE(r.Width(), 120);
        EXPECT_GT(r.Width(), 60);
    }
    // Drawing never leaves the rectangle.
    auto b = Bitmap::Create(200, 60);
    DeviceContext draw(*b);
    draw.SelectFont(fonts.Default());
    Rect r{10, 10, 130, 40};
    draw.DrawText(longText, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER);
    EXPECT_EQ(CountOutside(*b, {10, 10, 130, 40}, 0), 0);
}

TEST(DrawText, PartialExtentsGrowPerCharacterAndEndAtTheFullWidth) {
    Fonts fonts;
    DeviceContext dc;
    dc.SelectFont(fonts.Default());
    // Plain text, ideographs, a combining accent (one cluster of two
    // characters) and a character outside the BMP.
    for (const wchar_t* text : {L"abc def", L"书名：斗破苍穹", L"e\u0301x", L"\U0001F600ok"}) {
        std::wstring t = text;
        auto edges = dc.GetPartialExtents(t);
        ASSERT_EQ(edges.size(), t.size());
        for (std::size_t i = 1; i < edges.size(); ++i) EXPECT_GE(edges[i], edges[i - 1]) << i;
        EXPECT_NEAR(edges.back(), dc.GetTextExtent(t).cx, 1);
    }
    auto edges = dc.GetPartialExtents(L"书书书");
    EXPECT_NEAR(edges[1], 2 * edges[0], 1);  // equal-width ideographs
    EXPECT_TRUE(dc.GetPartialExtents(L"").empty());
}

TEST(DrawText, GlyphCoresHaveTheTextColour) {
    Fonts fonts;
    auto b = Bitmap::Create(100, 40);
    DeviceContext dc(*b);
    dc.SelectFont(fonts.GetFontByName(L"big"));
    dc.SetTextColor(0xFF0000FFu);
    Rect r{0, 0, 100, 40};
    dc.DrawText(L"書国", r, DT_SINGLELINE | DT_NOPREFIX);
    Coverage c = SolidPixels(*b, 0, 100, 0xFF0000FFu);
    EXPECT_GT(c.solid, 20);
    EXPECT_EQ(c.wrongColour, 0);
}

TEST(DrawUIText, ForcedBlendGivesOpaqueGlyphsAndLeavesTheRestAlone) {
    Fonts fonts;
    auto b = Bitmap::Create(120, 40);
    DeviceContext dc(*b);
    dc.ClearRect({0, 0, 120, 40}, 0x40102030u);
    const std::uint32_t background = b->GetPixel(0, 0);  // stored premultiplied
    Rect box{10, 5, 110, 35};
    DrawUIText(dc, fonts, box, L"国", 0xFFFF0000u, L"big", DT_SINGLELINE, 0, true);
    Coverage c = SolidPixels(*b, 10, 45, 0xFFFF0000u);
    EXPECT_GT(c.solid, 10);
    EXPECT_EQ(c.wrongColour, 0);
    EXPECT_EQ(CountOutside(*b, box, background), 0);
    // Right of the single glyph nothing changed either.
    EXPECT_EQ(CountOutside(*b, {0, 0, 50, 40}, background), 0);
}

// A name with '&' in it keeps it: the program's texts have no access keys.
TEST(DrawUIText, AnAmpersandIsDrawnAndMeasuredAsItStands) {
    Fonts fonts;
    DeviceContext measure;
    EXPECT_GT(DrawTextMeasure(fonts, L"", nullptr, measure, L"A&B").Width(),
              DrawTextMeasure(fonts, L"", nullptr, measure, L"AB").Width());
    // The ink of "A&B" drawn reaches as far right as that of "A&B" drawn
    // without prefixes, and further than that of "AB".
    auto inkRight = [&](const std::wstring& text, std::uint32_t format, bool ui) {
        auto b = Bitmap::Create(200, 40);
        DeviceContext dc(*b);
        Rect box{0, 0, 200, 40};
        if (ui) {
            DrawUIText(dc, fonts, box, text, 0xFF000000u, L"big", format, 0, true);
        } else {
            dc.SelectFont(fonts.GetFontByName(L"big"));
            dc.SetTextColor(0xFF000000u);
            dc.SetBkTransparent(true);
            dc.DrawText(text, box, format);
        }
        int right = -1;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) {
                if ((b->GetPixel(x, y) >> 24) > 0x80) right = std::max(right, x);
            }
        }
        return right;
    };
    for (const std::uint32_t format : {std::uint32_t{DT_SINGLELINE}, std::uint32_t{DT_WORDBREAK}}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(inkRight(L"A&B", format, true),
                  inkRight(L"A&B", DT_SINGLELINE | DT_NOPREFIX, false));
        EXPECT_GT(inkRight(L"A&B", format, true), inkRight(L"AB", format, true));
    }
}

TEST(DrawUIText, TranslucentColourBlendsAtItsAlpha) {
    Fonts fonts;
    auto b = Bitmap::Create(60, 40);
    DeviceContext dc(*b);
    DrawUIText(dc, fonts, {0, 0, 60, 40}, L"国", 0x80000000u, L"big", DT_SINGLELINE, 0, false);
    int maxAlpha = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) maxAlpha = std::max<int>(maxAlpha, b->GetPixel(x, y) >> 24);
    }
    EXPECT_NEAR(maxAlpha, 128, 1);
}

TEST(DrawTextMultiline, CalcRectGivesWidestLineAndLinesTimesHeightPlusSpacing) {
    Fonts fonts;
    DeviceContext dc;
    dc.SelectFont(fonts.Default());
    const int h = dc.GetTextMetrics().height;
    const int wide = dc.GetTextExtent(L"longer line").cx;
    for (const wchar_t* text :
         {L"short\nlonger line", L"short\r\nlonger line", L"short\n\n\nlonger line"}) {
        Rect r{0, 0, 0, 0};
        DrawTextMultiline(dc, r, DT_CALCRECT, 3, text);
        EXPECT_EQ(r.right, wide) << text;
        EXPECT_EQ(r.bottom, 2 * (h + 3)) << text;
    }
    // Lines longer than the width are cut into pieces.
    Rect narrow{0, 0, wide / 2, 0};
    DrawTextMultiline(dc, narrow, DT_CALCRECT, 0, L"longer line");
    EXPECT_GE(narrow.bottom, 2 * h);
    EXPECT_LE(narrow.right, wide / 2);
}

TEST(DrawTextMultiline, StopsWithAnEllipsisWhenRoomRunsOut) {
    Fonts fonts;
    auto b = Bitmap::Create(200, 100);
    DeviceContext dc(*b);
    dc.SelectFont(fonts.Default());
    dc.SetTextColor(0xFF000000u);
    const int h = dc.GetTextMetrics().height;
    Rect r{0, 0, 200, 2 * h + 2};
    DrawTextMultiline(dc, r, 0, 0, L"one\ntwo\nthree\nfour\nfive");
    // The first line fits with room for two more; the second is the last.
    EXPECT_EQ(r.top, h);
    int inkBelow = 0;
    for (int y = 2 * h + 2; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) inkBelow += b->GetPixel(x, y) != 0;
    }
    EXPECT_EQ(inkBelow, 0);
}

TEST(HtmlText, ColourTagAppliesToItsWordOnly) {
    Fonts fonts;
    auto b = Bitmap::Create(200, 40);
    DeviceContext dc(*b);
    dc.SelectFont(fonts.GetFontByName(L"big"));
    const int w1 = dc.GetTextExtent(L"国").cx;
    Rect r{0, 0, 200, 40};
    DrawHtmlText(dc, &fonts, r, L"{f big}{c #fe0000}国{/c}国{/f}", 0xFF000000u, L"", DT_SINGLELINE);
    Coverage red = SolidPixels(*b, 0, w1 - 1, 0xFFFE0000u);
    Coverage black = SolidPixels(*b, w1 + 1, 2 * w1, 0xFF000000u);
    EXPECT_GT(red.solid, 10);
    EXPECT_EQ(red.wrongColour, 0);
    EXPECT_GT(black.solid, 10);
    EXPECT_EQ(black.wrongColour, 0);
}

TEST(HtmlText, MeasuringTagsEscapesAndRawText) {
    Fonts fonts;
    DeviceContext dc;
    dc.SelectFont(fonts.Default());
    const int h = fonts.Default()->Metrics().height;
    auto measure = [&](const std::wstring& text, std::uint32_t format = 0) {
        Rect r{0, 0, 9999, 1000};
        DrawHtmlText(dc, &fonts, r, text, 0xFF000000u, L"", format | DT_CALCRECT);
        return r;
    };
    auto width = [&](const std::wstring& text) { return dc.GetTextExtent(text).cx; };
    EXPECT_EQ(measure(L"<{>").Width(), width(L"{"));
    EXPECT_EQ(measure(L"{<}").Width(), width(L"<"));
    EXPECT_EQ(measure(L"{r}{b x}<c>{/r}").Width(), width(L"{b x}<c>"));
    const std::wstring outside = L"a{b}<c> {n}";
    EXPECT_EQ(measure(EscapeHtmlText(outside)).Width(), width(outside));
    EXPECT_EQ(measure(L"ab{x 10}cd").Width(), width(L"ab") + 10 + width(L"cd"));
    EXPECT_EQ(measure(L"one{n}two").Height(), 2 * h);
    EXPECT_EQ(measure(L"one{n}two", DT_SINGLELINE).Height(), h);
    EXPECT_EQ(measure(L"{y 30}one").Height(), 30);
    EXPECT_EQ(measure(L"one {f big}two").Height(), fonts.GetFontByName(L"big")->Metrics().height);
    // Colour and font tags do not carry over a line break.
    EXPECT_EQ(measure(L"{f big}one{n}two").Height(),
              fonts.GetFontByName(L"big")->Metrics().height + h);
}

TEST(HtmlText, WrapsAtWordsAndNeverLeavesTheRectangle) {
    Fonts fonts;
    auto b = Bitmap::Create(200, 100);
    DeviceContext dc(*b);
    dc.SelectFont(fonts.Default());
    Rect r{10, 10, 110, 90};
    Rect m = r;
    const std::wstring text = L"alpha beta gamma delta epsilon zeta eta theta";
    DrawHtmlText(dc, &fonts, m, text, 0xFF000000u, L"", DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(m.Height(), 2 * fonts.Default()->Metrics().height);
    EXPECT_LE(m.right, 110);
    DrawHtmlText(dc, &fonts, r, text, 0xFF000000u, L"", DT_WORDBREAK);
    EXPECT_EQ(CountOutside(*b, {10, 10, 110, 90}, 0), 0);
    Rect empty{0, 0, 0, 0};
    DrawHtmlText(dc, &fonts, empty, text, 0xFF000000u, L"", 0);  // nothing, no crash
    DrawHtmlText(dc, nullptr, r, text, 0xFF000000u, L"", 0);
}

}  // namespace

namespace {

TEST(HtmlText, MalformedAndHostileTagsEndCleanly) {
    Fonts fonts;
    auto b = Bitmap::Create(200, 100);
    DeviceContext dc(*b);
    std::wstring manyMoves;
    for (int i = 0; i < 5000; ++i) manyMoves += L"{x 99999999}";
    std::wstring manyBreaks;
    for (int i = 0; i < 2000; ++i) manyBreaks += L"{p 99999}a{/p}{y -50}{n}";
    const std::wstring cases[] = {
        L"{",      L"<",         L"{/",     L"{b",       L"{b bold",     L"{r}{/r",    L"{r",
        L"<{",     L"{<",        L"}}}>>>", L"{c #zz}x", L"{c}x{/c}",    L"{q what}x", L"{/z}x{/}",
        L"\n\n\n", L"{p}{p}{p}", manyMoves, manyBreaks,  L"{s}x{s}y{/s}"};
    for (const auto& text : cases) {
        for (std::uint32_t format :
             {0u, DT_SINGLELINE, DT_WORDBREAK, DT_WORDBREAK | DT_END_ELLIPSIS,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE, DT_RIGHT | DT_BOTTOM}) {
            Rect r{10, 10, 190, 90};
            DrawHtmlText(dc, &fonts, r, text, 0xFF000000u, L"", format);
            Rect m{10, 10, 190, 90};
            DrawHtmlText(dc, &fonts, m, text, 0xFF000000u, L"", format | DT_CALCRECT);
            EXPECT_LE(m.right, 190);
        }
    }
    EXPECT_EQ(CountOutside(*b, {10, 10, 190, 90}, 0), 0);
}

}  // namespace

std::vector<std::wstring> Pieces(const DeviceContext& dc, std::wstring_view text, int width) {
    std::vector<std::wstring> out;
    for (auto p : WrapTextLine(dc, text, width)) out.emplace_back(p);
    return out;
}

bool IsLatinLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

TEST(WrapTextLine, BreaksBetweenLatinWordsAndBetweenChineseCharacters) {
    Fonts fonts;
    DeviceContext dc;
    dc.SelectFont(fonts.Default());
    auto w = [&](const wchar_t* s) { return dc.GetTextExtent(s).cx; };
    struct Case {
        const wchar_t* text;
        int width;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        // Room for "every stan": the word goes whole to the next line.
        {L"every standard control", w(L"every stan"), {L"every", L"standard", L"control"}},
        {L"every standard control", w(L"every standard") + 1, {L"every standard", L"control"}},
        // Blanks at a break are not drawn, however many.
        {L"one    two", w(L"one"), {L"one", L"two"}},
        // Chinese breaks between any two characters.
        {L"每个标准控件各有一个", w(L"每个标准") + 1, {L"每个标准", L"控件各有", L"一个"}},
        {L"每个标准控件", w(L"每个标准控件"), {L"每个标准控件"}},
        // A word wider than the line is cut where the width ends.
        {L"abcdefghijkl", w(L"abcdef") + 1, {L"abcdef", L"ghijkl"}},
        {L"x", 0, {L"x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pieces(dc, c.text, c.width), c.lines) << c.width;
}

TEST(WrapTextLine, MixedChineseAndEnglishNeverSplitsAWord) {
    Fonts fonts;
    DeviceContext dc;
    dc.SelectFont(fonts.Default());
    const std::wstring text =
        L"这是一个由布局文件构建的窗口，每个标准控件各有一个。"
        L"This window is built from one layout and shows every standard control.";
    // Every width from the widest word up: no word has to be cut.
    const int widest = std::max(dc.GetTextExtent(L"standard").cx, dc.GetTextExtent(L"control.").cx);
    for (int width = widest; width <= 400; width += 3) {
        const auto lines = WrapTextLine(dc, text, width);
        std::wstring rejoined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(dc.GetTextExtent(lines[i]).cx, width) << width << ": " << i;
            rejoined += lines[i];
            const std::size_t end =
                static_cast<std::size_t>(lines[i].data() - text.data()) + lines[i].size();
            if (i + 1 < lines.size() && !lines[i].empty()) {
                EXPECT_FALSE(IsLatinLetter(lines[i].back()) && IsLatinLetter(text[end]))
                    << "width " << width << " splits a word after line " << i;
            }
        }
        // Nothing is lost but the blanks at the breaks.
        auto squeeze = [](std::wstring s) {
            std::erase(s, L' ');
            return s;
        };
        EXPECT_EQ(squeeze(rejoined), squeeze(text)) << width;
    }
}
