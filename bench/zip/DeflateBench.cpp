// Our deflate against zlib at level 8 on chapter pages, plain text and JPEG
// images, in the same run. Goal: a compressed size within 3% of zlib's and
// at least 0.7 times its speed. Prints both, then a summary of the ratios.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "base/zip/ZRDeflate.h"
#include "platform/core/Text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Chinese prose drawn from a skewed character distribution, as novels are.
std::wstring Prose(std::size_t characters, uint32_t seed) {
    static const std::wstring common =
        L"的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下"
        L"而过天去能对小多然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女"
        L"但现前些所同日手又行意动方期它头经长儿回位分爱老因很给名法间斯知世什两次使身者被高已亲其"
        L"进此话常与活正感";
    static const std::wstring rare =
        L"剑仙魔宗门灵气丹药修炼境界突破长老弟子师尊掌门秘籍阵法妖兽渡劫飞升洞府法宝神识";
    std::mt19937 rng(seed);
    std::geometric_distribution<int> pick(0.04);
    std::wstring s;
    while (s.size() < characters) {
        int n = 8 + static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i) {
            if (rng() % 5 == 0) {
                s += rare[rng() % rare.size()];
            } else {
                s += common[std::min<std::size_t>(static_cast<std::size_t>(pick(rng)),
                                                  common.size() - 1)];
            }
        }
        s += (rng() % 3 == 0) ? L"。\x201d" : (rng() % 2 ? L"，" : L"。");
        if (rng() % 6 == 0) s += L"\n";
    }
    return s;
}

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A cached chapter page: markup around GBK paragraphs.
Bytes ChapterPage(uint32_t seed) {
    std::wstring page = L"<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\"/><title>第" +
                        std::to_wstring(seed) +
                        L"章</title><link rel=\"stylesheet\" "
                        L"href=\"../css/read.css\"/></head>\r\n<body><div id=\"content\">\r\n";
    std::wstring prose = Prose(5000, seed);
    std::size_t pos = 0;
    while (pos < prose.size()) {
        std::size_t len = std::min<std::size_t>(60 + (pos * 7) % 120, prose.size() - pos);
        page += L"<p>\x3000\x3000" + prose.substr(pos, len) + L"</p>\r\n";
        pos += len;
    }
    page +=
        L"</div><div class=\"nav\"><a href=\"prev.html\">上一章</a><a "
        L"href=\"index.html\">目录</a><a href=\"next.html\">下一章</a></div></body></html>\r\n";
    return ToBytes(Korvane::platform::WideToCodePage(Korvane::platform::kAnsiCodePage, page));
}

Bytes PlainText(std::size_t characters) {
    return ToBytes(Korvane::platform::WideToUtf8(Prose(characters, 99)));
}

// A photo-like picture: smooth shading with fine noise, as a JPEG.
Bytes JpegImage(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            int n = static_cast<int>(rng() % 24);
            p[0] = static_cast<uint8_t>((x * 255 / w + n) & 0xFF);
            p[1] = static_cast<uint8_t>(((x + y) * 127 / (w + h) + 60 + n) & 0xFF);
            p[2] = static_cast<uint8_t>((y * 255 / h + n / 2) & 0xFF);
        }
    }
    Bytes out;
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<Bytes*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 3, rgb.data(), 85);
    return out;
}

struct Corpus {
    const char* name;
    Bytes data;
};

const std::vector<Corpus>& Corpora() {
    static const std::vector<Corpus> corpora = [] {
        std::vector<Corpus> v;
        Bytes pages;
        for (uint32_t i = 1; i <= 40; ++i) {
            Bytes p = ChapterPage(i);
            pages.insert(pages.end(), p.begin(), p.end());
        }
        v.push_back({"chapter_pages", pages});
        v.push_back({"plain_text", PlainText(400000)});
        Bytes images;
        for (uint32_t i = 0; i < 4; ++i) {
            Bytes j = JpegImage(600, 800, i);
            images.insert(images.end(), j.begin(), j.end());
        }
        v.push_back({"jpeg_images", images});
        return v;
    }();
    return corpora;
}

std::size_t OwnDeflate(const Bytes& in) {
    Bytes out;
    Korvane::DeflateBuffer(in.data(), in.size(), out);
    return out.size();
}

std::size_t ZlibDeflate(const Bytes& in) {
    z_stream zs{};
    deflateInit2(&zs, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, in.size()));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    std::size_t n = zs.total_out;
    deflateEnd(&zs);
    return n;
}

template <std::size_t (*Compress)(const Bytes&)>
void BM_Deflate(benchmark::State& state) {
    const Corpus& c = Corpora()[static_cast<std::size_t>(state.range(0))];
    std::size_t size = 0;
    for (auto _ : state) {
        size = Compress(c.data);
        benchmark::DoNotOptimize(size);
    }
    state.SetLabel(c.name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
    state.counters["input"] = static_cast<double>(c.data.size());
    state.counters["output"] = static_cast<double>(size);
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(c.data.size());
}

BENCHMARK_TEMPLATE(BM_Deflate, OwnDeflate)
    ->Name("own_deflate")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Deflate, ZlibDeflate)
    ->Name("zlib_level8")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

// Best of several runs, in seconds.
double BestTime(std::size_t (*compress)(const Bytes&), const Bytes& data) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compress(data));
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-14s %10s %10s %10s %9s %9s %9s %7s\n", "corpus", "input", "own", "zlib-8",
                "size own", "own MB/s", "zlib MB/s", "speed");
    for (const Corpus& c : Corpora()) {
        const std::size_t own = OwnDeflate(c.data);
        const std::size_t ref = ZlibDeflate(c.data);
        const double ownTime = BestTime(OwnDeflate, c.data);
        const double refTime = BestTime(ZlibDeflate, c.data);
        const double mb = static_cast<double>(c.data.size()) / 1e6;
        std::printf("%-14s %10zu %10zu %10zu %8.2f%% %9.1f %9.1f %6.2fx\n", c.name, c.data.size(),
                    own, ref, 100.0 * static_cast<double>(own) / static_cast<double>(ref),
                    mb / ownTime, mb / refTime, refTime / ownTime);
    }
    std::printf("goal: size at most 103%% of zlib's, speed at least 0.70x\n");
    return 0;
}
