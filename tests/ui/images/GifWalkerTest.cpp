// The GIF block walker, frame decoding and frame composition.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/images/ZRGifFrames.h"
#include "ui/images/ZRGifWalker.h"
#include "ui/support/HostedTestUtil.h"

namespace Korvane {
namespace {

using ui3test::ReadFixture;

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// A heap copy of exactly the given bytes, so that any read past the end is
// caught by the address sanitizer.
std::unique_ptr<std::uint8_t[]> Exact(const std::vector<std::uint8_t>& bytes) {
    auto p = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), p.get());
    return p;
}

TEST(GifWalker, ReadsScreenTableAndFramesOfAnAnimation) {
    const auto gif = ReadFixture("three-frames.gif");
    ZRGifWalker w;
    ASSERT_TRUE(w.Open(gif.data(), gif.size()));
    EXPECT_EQ(w.Width(), 20);
    EXPECT_EQ(w.Height(), 10);
    EXPECT_EQ(w.ColourTableSize(), 6u);
    EXPECT_EQ(w.BackgroundColour(), kRed);
    const auto frames = w.Frames();
    ASSERT_EQ(frames.size(), 3u);
    struct Want {
        int left, top, width, height, delay, disposal;
    };
    const Want want[] = {{0, 0, 20, 10, 7, 1}, {10, 2, 5, 5, 7, 2}, {2, 2, 5, 5, 7, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].left, want[i].left);
        EXPECT_EQ(frames[i].top, want[i].top);
        EXPECT_EQ(frames[i].width, want[i].width);
        EXPECT_EQ(frames[i].height, want[i].height);
        EXPECT_EQ(frames[i].delay, want[i].delay);
        EXPECT_EQ(frames[i].disposal, want[i].disposal);
        // A frame runs from its control extension through its image data.
        EXPECT_EQ(w.BlockKind(frames[i].begin), ZRGifBlock::GraphicControl);
    }
    // The application extension between the first control extension and its
    // image belongs to the first frame; the frames follow each other.
    EXPECT_EQ(frames[1].begin, frames[0].end);
    EXPECT_EQ(frames[2].begin, frames[1].end);
    EXPECT_EQ(w.BlockKind(frames[2].end), ZRGifBlock::Trailer);
}

TEST(GifWalker, FramesWithoutControlExtensionHaveNoDelay) {
    const auto gif = ReadFixture("no-control.gif");
    ZRGifWalker w;
    ASSERT_TRUE(w.Open(gif.data(), gif.size()));
    const auto frames = w.Frames();
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& f : frames) {
        EXPECT_EQ(f.delay, -1);
        EXPECT_EQ(f.disposal, 0);
        EXPECT_EQ(w.BlockKind(f.begin), ZRGifBlock::Image);
    }
}

TEST(GifWalker, RefusesWhatIsNotAGif) {
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'G', 'I', 'F'},
        {'P', 'N', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
        // A global colour table announced but cut off.
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0, 1, 2, 3},
    };
    for (const auto& bytes : cases) {
        auto exact = Exact(bytes);
        ZRGifWalker w;
        EXPECT_FALSE(w.Open(bytes.empty() ? nullptr : exact.get(), bytes.size())) << bytes.size();
    }
}

TEST(GifWalker, TruncatedFileKeepsTheFramesBeforeTheCut) {
    const auto gif = ReadFixture("truncated.gif");
    ZRGifWalker w;
    ASSERT_TRUE(w.Open(gif.data(), gif.size()));
    EXPECT_EQ(w.Frames().size(), 2u);
}

TEST(GifWalker, EveryPrefixOfAFileIsWalkedWithinItsBytes) {
    const auto gif = ReadFixture("three-frames.gif");
    ZRGifWalker whole;
    ASSERT_TRUE(whole.Open(gif.data(), gif.size()));
    const auto frames = whole.Frames();
    for (std::size_t n = ZRGifWalker::kHeaderSize + 6; n < gif.size(); ++n) {
        std::vector<std::uint8_t> prefix(gif.begin(), gif.begin() + static_cast<long>(n));
        auto exact = Exact(prefix);
        ZRGifWalker w;
        ASSERT_TRUE(w.Open(exact.get(), n));
        std::size_t complete = 0;
        for (const auto& f : frames) {
            if (f.end <= n) ++complete;
        }
        EXPECT_EQ(w.Frames().size(), complete) << "prefix of " << n << " bytes";
    }
}

TEST(GifWalker, CorruptBlocksEndTheWalk) {
    const auto gif = ReadFixture("three-frames.gif");
    ZRGifWalker base;
    ASSERT_TRUE(base.Open(gif.data(), gif.size()));
    const auto frames = base.Frames();
    const std::size_t secondImage = frames[1].begin + 8;  // after its control extension
    ASSERT_EQ(base.BlockKind(secondImage), ZRGifBlock::Image);
    // The second frame's first data sub-block: descriptor, local table of 2
    // entries, minimum code size.
    const std::size_t secondData = secondImage + 10 + 6 + 1;
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
        std::size_t framesLeft;
    };
    const Case cases[] = {
        {"unknown block where the second frame starts", frames[1].begin, 0x99, 1},
        {"unknown extension label", frames[1].begin + 1, 0x42, 1},
        {"sub-block size beyond the data", secondData, 0xFF, 1},
        {"local colour table beyond the data", secondImage + 9, 0x87, 1},
        {"trailer in place of the third frame", frames[2].begin, 0x3B, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = gif;
        bytes[c.offset] = c.value;
        auto exact = Exact(bytes);
        ZRGifWalker w;
        ASSERT_TRUE(w.Open(exact.get(), bytes.size()));
        EXPECT_EQ(w.Frames().size(), c.framesLeft);
    }
}

// A one-frame GIF followed by a text frame: a control extension and a
// plain-text extension with one data sub-block.
std::vector<std::uint8_t> WithTextFrame() {
    std::vector<std::uint8_t> gif = ReadFixture("single-frame.gif");
    gif.pop_back();  // the trailer
    const std::uint8_t control[] = {0x21, 0xF9, 0x04, 0x08, 0x0A, 0x00, 0x00, 0x00};
    const std::uint8_t text[] = {0x21, 0x01, 0x0C, 0, 0, 0, 0,   4,   0, 2,
                                 0,    8,    8,    1, 0, 2, 'h', 'i', 0};
    gif.insert(gif.end(), std::begin(control), std::end(control));
    gif.insert(gif.end(), std::begin(text), std::end(text));
    gif.push_back(0x3B);
    return gif;
}

TEST(GifWalker, ControlExtensionWithPlainTextMakesAFrameWithoutImage) {
    const auto gif = WithTextFrame();
    ZRGifWalker w;
    ASSERT_TRUE(w.Open(gif.data(), gif.size()));
    const auto frames = w.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].delay, 10);
    EXPECT_EQ(frames[1].disposal, 2);
    EXPECT_EQ(frames[1].width, 0);
    EXPECT_EQ(frames[1].end, gif.size() - 1);
    // Only the image frame can be decoded.
    EXPECT_EQ(DecodeGifFrames(gif.data(), gif.size()).size(), 1u);
}

TEST(GifWalker, ExtractedFrameIsAOneFrameGif) {
    const auto gif = ReadFixture("three-frames.gif");
    ZRGifWalker w;
    ASSERT_TRUE(w.Open(gif.data(), gif.size()));
    const auto frames = w.Frames();
    const auto one = w.ExtractFrame(frames[1]);
    ASSERT_EQ(one.size(), 13 + 6 + (frames[1].end - frames[1].begin) + 1);
    EXPECT_EQ(one.back(), 0x3B);
    ZRGifWalker again;
    ASSERT_TRUE(again.Open(one.data(), one.size()));
    const auto inner = again.Frames();
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].left, 10);
    EXPECT_EQ(inner[0].width, 5);
    EXPECT_EQ(again.BlockKind(inner[0].end), ZRGifBlock::Trailer);
}

TEST(GifFrames, DecodesEachFrameIntoItsOwnRectangle) {
    const auto gif = ReadFixture("three-frames.gif");
    const auto frames = DecodeGifFrames(gif.data(), gif.size());
    ASSERT_EQ(frames.size(), 3u);
    const std::uint32_t colours[] = {kRed, kGreen, kBlue};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(frames[i].picture);
        EXPECT_EQ(frames[i].picture->Width(), frames[i].width);
        EXPECT_EQ(frames[i].picture->Height(), frames[i].height);
        EXPECT_EQ(frames[i].picture->GetPixel(0, 0), colours[i]);
        EXPECT_EQ(frames[i].picture->GetPixel(frames[i].width - 1, frames[i].height - 1),
                  colours[i]);
    }
}

TEST(GifFrames, WaitPerFrame) {
    struct Case {
        int delay;
        std::uint32_t ms;
    };
    const Case cases[] = {{-1, 100}, {0, 100}, {1, 100},    {4, 100},
                          {5, 50},   {7, 70},  {100, 1000}, {65535, 655350}};
    for (const Case& c : cases) EXPECT_EQ(GifFrameWaitMs(c.delay), c.ms) << "delay " << c.delay;
}

// A 10 x 10 surface, a 4 x 4 frame at (3, 3) of one colour.
ZRPictureFrame SolidFrame(std::uint32_t colour, int disposal) {
    ZRPictureFrame f;
    f.picture = platform::Bitmap::Create(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) f.picture->SetPixel(x, y, colour);
    }
    f.width = f.height = 4;
    f.left = f.top = 3;
    f.disposal = disposal;
    return f;
}

TEST(GifComposer, DisposalMethods) {
    constexpr std::uint32_t kUnder = 0xFF123456u, kBack = 0xFFF0F0F0u;
    struct Case {
        int disposal;
        std::uint32_t afterDispose;
    };
    const Case cases[] = {
        {kGifDisposeNone, kGreen},
        {kGifDisposeKeep, kGreen},
        {kGifDisposeBackground, kBack},
        {kGifDisposePrevious, kUnder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposal);
        auto surface = platform::Bitmap::Create(10, 10);
        platform::DeviceContext(*surface).ClearRect({0, 0, 10, 10}, kUnder);
        ZRGifComposer composer(*surface, kBack);
        const ZRPictureFrame frame = SolidFrame(kGreen, c.disposal);
        composer.Draw(frame);
        EXPECT_EQ(surface->GetPixel(3, 3), kGreen);
        EXPECT_EQ(surface->GetPixel(2, 2), kUnder);
        composer.Dispose(frame);
        EXPECT_EQ(surface->GetPixel(3, 3), c.afterDispose);
        EXPECT_EQ(surface->GetPixel(6, 6), c.afterDispose);
        EXPECT_EQ(surface->GetPixel(7, 7), kUnder) << "outside the frame nothing changes";
        EXPECT_FALSE(composer.HasSavedArea());
    }
}

TEST(GifComposer, TransparentFramePixelsKeepWhatIsBelowAndFramesAreClipped) {
    auto surface = platform::Bitmap::Create(5, 5);
    platform::DeviceContext(*surface).ClearRect({0, 0, 5, 5}, kRed);
    ZRGifComposer composer(*surface, kBlue);
    ZRPictureFrame f = SolidFrame(kGreen, kGifDisposePrevious);
    f.picture->SetPixel(0, 0, 0);  // transparent
    composer.Draw(f);              // reaches past the surface's right and bottom edges
    EXPECT_EQ(surface->GetPixel(3, 3), kRed);
    EXPECT_EQ(surface->GetPixel(4, 4), kGreen);
    composer.Dispose(f);
    EXPECT_EQ(surface->GetPixel(4, 4), kRed);
    composer.Clear();
    EXPECT_EQ(surface->GetPixel(0, 0), kBlue);
}

}  // namespace
}  // namespace Korvane
