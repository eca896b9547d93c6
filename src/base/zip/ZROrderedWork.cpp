#include "base/zip/ZROrderedWork.h"

#include <algorithm>

namespace Korvane {

unsigned OrderedWorkThreads(std::size_t count) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::min(processors, 8u);
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
}

}  // namespace Korvane
