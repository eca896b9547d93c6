// Parsing a list of small numbers through platform::ParseJson, by the size
// of the text (1 to 8 MiB) and the form of its numbers, each of three
// characters: "101" (an integer), "1.5" (a fraction) and "1e1" (an exponent,
// which the pass for numbers past a double's range reads before the
// parser). BM_ParseNumbers parses the list; BM_ScanNumbers puts a byte the
// parser refuses at once before it, so that only the pass over the numbers
// remains. The time per byte stays the same as the text grows, and numbers
// with an exponent cost about what the others cost.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/JsonParse.h"

namespace {

using namespace Korvane;

const char* const kNumbers[] = {"101", "1.5", "1e1"};

// "[n,n,...,n]" of about `bytes` bytes, after `before`.
std::string NumberList(const char* number, std::size_t bytes, const char* before = "") {
    std::string text = before;
    text += '[';
    text.reserve(bytes + 4);
    while (text.size() + 5 < bytes) {
        text += number;
        text += ',';
    }
    text += number;
    text += ']';
    return text;
}

void BM_ParseNumbers(benchmark::State& state) {
    const char* number = kNumbers[state.range(0)];
    const std::string text = NumberList(number, static_cast<std::size_t>(state.range(1)) << 20);
    for (auto _ : state) {
        Json::Value root;
        if (!platform::ParseJson(text, &root)) state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(root);
    }
    state.SetLabel(number);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseNumbers)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}})
    ->ArgNames({"form", "MiB"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ScanNumbers(benchmark::State& state) {
    const char* number = kNumbers[state.range(0)];
    const std::string text =
        NumberList(number, static_cast<std::size_t>(state.range(1)) << 20, "x");
    for (auto _ : state) {
        Json::Value root;
        if (platform::ParseJson(text, &root)) state.SkipWithError("parsed");
    }
    state.SetLabel(number);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanNumbers)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}})
    ->ArgNames({"form", "MiB"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
