#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/TestPaths.h"
#include "ui/images/ZRImageCipher.h"
#include "ui/images/ZRResourceManager.h"
#include "ui/support/UiTestUtil.h"

namespace Korvane {
namespace {

using uitest::TempDir;
using uitest::WritePng;

constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kMagenta = 0xFFFF00FF;

TEST(ImageDecode, PremultipliesAndAppliesMask) {
    // Opaque blue, opaque magenta, half-transparent white, fully transparent red.
    const auto png = uitest::EncodePng(4, 1, {kBlue, kMagenta, 0x80FFFFFF, 0x00FF0000});
    auto plain = DecodeImage(png.data(), png.size(), 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(4, plain->width);
    EXPECT_EQ(1, plain->height);
    EXPECT_TRUE(plain->hasAlpha);
    EXPECT_EQ(kBlue, plain->bitmap->GetPixel(0, 0));
    EXPECT_EQ(kMagenta, plain->bitmap->GetPixel(1, 0));
    EXPECT_EQ(0x80808080u, plain->bitmap->GetPixel(2, 0));  // 255 * 128 / 255 = 128
    EXPECT_EQ(0u, plain->bitmap->GetPixel(3, 0));

    auto masked = DecodeImage(png.data(), png.size(), 0xFFFF00FF);
    ASSERT_TRUE(masked);
    EXPECT_EQ(0u, masked->bitmap->GetPixel(1, 0));
    EXPECT_EQ(kBlue, masked->bitmap->GetPixel(0, 0));

    // A mask without its alpha byte matches no opaque pixel.
    auto noAlphaMask = DecodeImage(png.data(), png.size(), 0x00FF00FF);
    EXPECT_EQ(kMagenta, noAlphaMask->bitmap->GetPixel(1, 0));
}

TEST(ImageDecode, HasAlphaOnlyWhenSomethingIsTransparent) {
    const auto opaque = uitest::EncodePng(2, 1, {kBlue, kMagenta});
    EXPECT_FALSE(DecodeImage(opaque.data(), opaque.size(), 0)->hasAlpha);
    EXPECT_TRUE(DecodeImage(opaque.data(), opaque.size(), kMagenta)->hasAlpha);
    const auto translucent = uitest::EncodePng(2, 1, {kBlue, 0xFEFFFFFF});
    EXPECT_TRUE(DecodeImage(translucent.data(), translucent.size(), 0)->hasAlpha);
}

TEST(ImageDecode, GifFirstFrame) {
    // 1 x 1 GIF, two-colour table (red, black), the pixel is colour 0.
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01,
                                 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    auto rec = DecodeImage(gif, sizeof gif, 0);
    ASSERT_TRUE(rec);
    EXPECT_EQ(1, rec->width);
    EXPECT_EQ(0xFFFF0000u, rec->bitmap->GetPixel(0, 0));
    EXPECT_FALSE(rec->hasAlpha);
}

TEST(ImageDecode, RefusesGarbageAndOversizedHeaders) {
    const unsigned char junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(DecodeImage(junk, sizeof junk, 0));
    EXPECT_FALSE(DecodeImage(nullptr, 0, 0));
    // A PNG whose header claims 60000 x 60000 pixels is refused before any
    // pixel memory is taken.
    auto png = uitest::EncodePng(1, 1, {kBlue});
    const unsigned char big[4] = {0x00, 0x00, 0xEA, 0x60};
    std::copy(big, big + 4, png.begin() + 16);  // IHDR width
    std::copy(big, big + 4, png.begin() + 20);  // IHDR height
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), 0));
}

class ResourceManagerTest : public ::testing::Test {
protected:
    std::wstring MakeImage(const std::string& name, std::uint32_t color = kBlue) {
        const std::wstring path = dir_.File(name);
        WritePng(path, 2, 2, {color, color, color, color});
        return path;
    }
    TempDir dir_;
    ZRResourceManager rm_;
};

TEST_F(ResourceManagerTest, CachesByNameAndFirstLoadDecides) {
    const std::wstring a = MakeImage("a.png", kMagenta);
    ZRImagePtr first = rm_.GetImage(a, 0, false);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->hasAlpha);
    // Another mask or encrypt flag on a hit returns the same record.
    EXPECT_EQ(first, rm_.GetImage(a, kMagenta, true));
    EXPECT_EQ(1u, rm_.NamedImageCount());
}

TEST_F(ResourceManagerTest, FailuresCacheNothing) {
    const std::wstring empty = dir_.Write("empty.png", {});
    const std::wstring junk = dir_.Write("junk.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    EXPECT_FALSE(rm_.GetImage(empty, 0, false));
    EXPECT_FALSE(rm_.GetImage(junk, 0, false));
    EXPECT_FALSE(rm_.GetImage(dir_.File("missing.png"), 0, false));
    EXPECT_EQ(0u, rm_.NamedImageCount());
}

TEST_F(ResourceManagerTest, BaseFolderPrefixesNamesThatDoNotExist) {
    MakeImage("b.png");
    rm_.SetBaseFolder(tomel_test::WidePath(dir_.path()) + L"/");
    EXPECT_TRUE(rm_.GetImage(L"b.png", 0, false));
    EXPECT_TRUE(rm_.IsNamedImageCached(L"b.png"));
}

TEST_F(ResourceManagerTest, EvictsLeastRecentlyUsedBeyondAThousand) {
    std::vector<std::wstring> names;
    const auto png = uitest::EncodePng(1, 1, {kBlue});
    for (int i = 0; i <= 1000; ++i) {
        names.push_back(dir_.Write("i" + std::to_string(i) + ".png", png));
    }
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(rm_.GetImage(names[i], 0, false));
    EXPECT_EQ(1000u, rm_.NamedImageCount());
    // Touch the first so that the second becomes the least recent.
    ZRImagePtr kept = rm_.GetImage(names[0], 0, false);
    ASSERT_TRUE(rm_.GetImage(names[1000], 0, false));
    EXPECT_EQ(1000u, rm_.NamedImageCount());
    EXPECT_TRUE(rm_.IsNamedImageCached(names[0]));
    EXPECT_FALSE(rm_.IsNamedImageCached(names[1]));
    EXPECT_TRUE(rm_.IsNamedImageCached(names[1000]));
    // Names registered by code are never evicted.
    rm_.AddImageByName(L"pinned", kept);
    for (int i = 2; i <= 1000; ++i) rm_.RemoveImage(names[i]);
    EXPECT_TRUE(rm_.IsNamedImageCached(L"pinned"));
}

TEST_F(ResourceManagerTest, RegisteredNamesAndIdsShareOneCounter) {
    auto rec = std::make_shared<ZRImageRecord>();
    EXPECT_EQ(L"0", rm_.AddImageByName(L"", rec));
    EXPECT_EQ(L"1", rm_.AddImageByName(L"", rec));
    EXPECT_EQ(2, rm_.AddImageById(0, rec));
    EXPECT_EQ(55, rm_.AddImageById(55, rec));
    EXPECT_EQ(L"logo", rm_.AddImageByName(L"logo", rec));
}

TEST_F(ResourceManagerTest, ReplacingOrRemovingFreesTheOldRecordOnceUnused) {
    std::weak_ptr<ZRImageRecord> old;
    {
        auto first = std::make_shared<ZRImageRecord>();
        old = first;
        rm_.AddImageByName(L"x", first);
    }
    auto holder = old.lock();
    rm_.AddImageByName(L"x", std::make_shared<ZRImageRecord>());
    EXPECT_FALSE(old.expired()) << "a holder keeps a replaced record alive";
    holder.reset();
    EXPECT_TRUE(old.expired());

    const std::wstring a = MakeImage("r.png");
    std::weak_ptr<ZRImageRecord> loaded = rm_.GetImage(a, 0, false);
    rm_.RemoveImage(a);
    EXPECT_TRUE(loaded.expired());
    rm_.RemoveImage(L"unknown");  // nothing happens
}

TEST_F(ResourceManagerTest, EncipheredFiles) {
    const auto png = uitest::EncodePng(3, 1, {kBlue, kBlue, kBlue});
    ImageCipherKey key;
    ImageCipherSetKey(key);
    std::vector<unsigned char> enc(png.size());
    ASSERT_TRUE(ImageCipherTransform(static_cast<std::uint32_t>(png.size()), key, png.data(),
                                     enc.data(), true));
    const std::wstring path = dir_.Write("e.png", enc);
    ZRImagePtr plainAttempt = ZRResourceManager::LoadImageFile(path, L"", 0, false);
    EXPECT_FALSE(plainAttempt);
    ZRImagePtr rec = rm_.GetImage(path, 0, true);
    ASSERT_TRUE(rec);
    EXPECT_EQ(3, rec->width);
}

TEST_F(ResourceManagerTest, ResourceImages) {
    ZRImagePtr png = rm_.GetResourceImage(131, L"PNG", kMagenta);
    ASSERT_TRUE(png);
    EXPECT_EQ(4, png->width);
    EXPECT_TRUE(png->hasAlpha);
    EXPECT_EQ(0u, png->bitmap->GetPixel(3, 3));
    EXPECT_EQ(kBlue, png->bitmap->GetPixel(0, 0));
    // Cached by id: type and mask of later calls are ignored.
    EXPECT_EQ(png, rm_.GetResourceImage(131, L"BMP", 0));

    ZRImagePtr bmp = rm_.GetResourceImage(7, L"BMP", kMagenta);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(kBlue, bmp->bitmap->GetPixel(0, 0));
    EXPECT_EQ(0u, bmp->bitmap->GetPixel(1, 0));
    EXPECT_EQ(0xFF00FF00u, bmp->bitmap->GetPixel(0, 1));
    EXPECT_TRUE(bmp->hasAlpha);

    EXPECT_FALSE(rm_.GetResourceImage(9999, L"PNG", 0));
    EXPECT_EQ(2u, rm_.ResourceImageCount());
    rm_.RemoveAllResourceImages();
    EXPECT_EQ(0u, rm_.ResourceImageCount());
}

TEST_F(ResourceManagerTest, StringTable) {
    EXPECT_EQ(L"", rm_.LoadString(0));
    EXPECT_EQ(L"Hello", rm_.LoadString(1));
    EXPECT_EQ(L"世界", rm_.LoadString(2));
    EXPECT_EQ(L"", rm_.LoadString(5));  // block 1 exists, string does not
    EXPECT_EQ(L"thirty-three", rm_.LoadString(33));
    EXPECT_EQ(L"56", rm_.LoadString(56));  // block 4 does not exist
}

TEST_F(ResourceManagerTest, SafeFromRequestThreads) {
    const auto png = uitest::EncodePng(2, 2, {kBlue, kBlue, kBlue, kBlue});
    std::vector<std::wstring> names;
    for (int i = 0; i < 40; ++i) names.push_back(dir_.Write("t" + std::to_string(i) + ".png", png));
    std::atomic<int> decoded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t k = 0; k < names.size(); ++k) {
                    const std::size_t i = (k + static_cast<std::size_t>(t) * 7) % names.size();
                    ZRImagePtr r = rm_.GetImage(names[i], 0, false);
                    if (!r) {
                        ADD_FAILURE() << "null for " << i;
                    } else if (r->bitmap->GetPixel(1, 1) != kBlue) {
                        ADD_FAILURE() << std::hex << r->bitmap->GetPixel(1, 1);
                    } else {
                        ++decoded;
                    }
                }
            }
        });
    }
    for (int round = 0; round < 50; ++round) rm_.RemoveAllImages();
    for (auto& th : threads) th.join();
    EXPECT_EQ(4 * 5 * 40, decoded.load());
}

}  // namespace
}  // namespace Korvane
