// A stand-in reader program for the shelf's tests: built as "tomelreader"
// beside the test binary, so that the main program's side starts it as the
// real reader. It reads the hand-off block the way the reader does and
// writes its arguments and what it read, one UTF-8 line each, to the file
// named by TOMEL_READER_PROBE.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/ZRDataShare.h"
#include "platform/core/Text.h"

int main(int argc, char** argv) {
    const char* out = std::getenv("TOMEL_READER_PROBE");
    if (!out) return 2;
    std::string args;
    for (int i = 1; i < argc; ++i) args += (i > 1 ? " " : "") + std::string(argv[i]);
    Korvane::ZRDataShare block;
    Korvane::ZRDataShare::Texts texts;
    std::uint8_t flag = 9;
    const bool filled = block.Open() && block.Get(texts, flag);
    const std::string temp = std::string(out) + ".part";
    {
        std::ofstream file(temp, std::ios::binary);
        file << "args=" << args << "\n";
        file << "filled=" << (filled ? 1 : 0) << "\n";
        file << "flag=" << static_cast<int>(flag) << "\n";
        for (const std::wstring& text : texts) {
            file << Korvane::platform::WideToUtf8(text) << "\n";
        }
    }
    // Whole or not at all for the test that waits for it.
    std::rename(temp.c_str(), out);
    return 0;
}
