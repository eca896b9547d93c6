// Time to fill the chapter list with the chapters of a long book and to move
// the current chapter through it. No window needed. Not run by CI.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "reader/chapters/MCChapterList.h"
#include "ui/core/ZRPaintManager.h"

using namespace Korvane;
using Clock = std::chrono::steady_clock;

int main() {
    for (int count : {1000, 10000}) {
        std::vector<MCChapterRecord> chapters(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            MCChapterRecord& c = chapters[static_cast<std::size_t>(i)];
            c.ChapterID = std::to_wstring(i);
            c.ChapterName = L"第" + std::to_wstring(i + 1) + L"章 风起云涌";
            c.HaveRead = i % 3 == 0;
        }
        ZRPaintManager manager;
        MCChapterList list;
        list.SetManager(&manager);
        const auto start = Clock::now();
        list.Fill(chapters);
        const auto filled = Clock::now();
        for (int i = 0; i < count; i += count / 100) list.Select(std::to_wstring(i));
        const auto selected = Clock::now();
        const auto ms = [](auto a, auto b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        std::printf("%6d chapters: fill %.1f ms, 100 selections %.1f ms\n", count,
                    ms(start, filled), ms(filled, selected));
    }
    return 0;
}
