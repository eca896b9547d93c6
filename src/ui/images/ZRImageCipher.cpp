#include "ui/images/ZRImageCipher.h"

#include <cstring>
#include <mutex>

#include "base/ZRResource.h"
#include "platform/core/Text.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {
namespace {

bool ParseHexWord(const std::string& s, std::uint32_t& out) {
    if (s.empty() || s.size() > 8) return false;
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = platform::HexDigitValue(c);
        if (d < 0) return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    out = v;
    return true;
}

// The four byte-wide tables built from the eight 4-bit boxes: table k
// substitutes byte k of a word (boxes 2k and 2k+1).
struct ExpandedBoxes {
    std::uint8_t t[4][256];
};

void Expand(const std::uint8_t (&sbox)[8][16], ExpandedBoxes& e) {
    for (int k = 0; k < 4; ++k) {
        for (int b = 0; b < 256; ++b) {
            e.t[k][b] =
                static_cast<std::uint8_t>((sbox[2 * k + 1][b >> 4] << 4) | sbox[2 * k][b & 15]);
        }
    }
}

inline std::uint32_t Round(const ExpandedBoxes& e, std::uint32_t x) {
    x = static_cast<std::uint32_t>(e.t[0][x & 0xFF]) |
        (static_cast<std::uint32_t>(e.t[1][(x >> 8) & 0xFF]) << 8) |
        (static_cast<std::uint32_t>(e.t[2][(x >> 16) & 0xFF]) << 16) |
        (static_cast<std::uint32_t>(e.t[3][x >> 24]) << 24);
    return (x << 11) | (x >> 21);
}

inline std::uint32_t LoadLE(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLE(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void TransformBlock(const ExpandedBoxes& e, const std::uint32_t* key, const std::uint8_t* in,
                    std::uint8_t* out, bool encipher) {
    std::uint32_t n1 = LoadLE(in);
    std::uint32_t n2 = LoadLE(in + 4);
    for (int i = 0; i < 32; ++i) {
        int k;
        if (encipher) {
            k = i < 24 ? (i & 7) : (31 - i);
        } else {
            k = i < 8 ? i : (7 - (i & 7));
        }
        const std::uint32_t t = n2 ^ Round(e, n1 + key[k]);
        n2 = n1;
        n1 = t;
    }
    // The last round does not swap the halves.
    StoreLE(out, n2);
    StoreLE(out + 4, n1);
}

struct LoadedSettings {
    bool ok = false;
    ZRImageCipherSettings settings;
    ExpandedBoxes boxes{};
};

// The setting is read and expanded once; it never changes while the program
// runs, and request threads may decode images at the same time.
const LoadedSettings& Settings() {
    static LoadedSettings loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        auto data = FindResourceData("INI", "cipher");
        if (data && ParseImageCipherSettings(std::string(*data), loaded.settings)) {
            Expand(loaded.settings.sbox, loaded.boxes);
            loaded.ok = true;
        }
    });
    return loaded;
}

}  // namespace

bool ParseImageCipherSettings(const std::string& iniText, ZRImageCipherSettings& out) {
    ZRImageCipherSettings s;
    bool haveKey[8] = {};
    bool haveBox[8] = {};
    std::string section;
    std::size_t pos = 0;
    while (pos <= iniText.size()) {
        std::size_t eol = iniText.find('\n', pos);
        if (eol == std::string::npos) eol = iniText.size();
        std::string line = platform::TrimAscii(iniText.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            section = platform::TrimAscii(
                line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = platform::TrimAscii(line.substr(0, eq));
        const std::string value = platform::TrimAscii(line.substr(eq + 1));
        if (name.size() != 2 || name[1] < '0' || name[1] > '7') continue;
        const int idx = name[1] - '0';
        if (section == "Key" && (name[0] == 'K' || name[0] == 'k')) {
            if (!ParseHexWord(value, s.key[idx])) return false;
            haveKey[idx] = true;
        } else if (section == "SBox" && (name[0] == 'S' || name[0] == 's')) {
            if (value.size() != 16) return false;
            for (int i = 0; i < 16; ++i) {
                const int d = platform::HexDigitValue(value[i]);
                if (d < 0) return false;
                s.sbox[idx][i] = static_cast<std::uint8_t>(d);
            }
            haveBox[idx] = true;
        }
    }
    for (int i = 0; i < 8; ++i) {
        if (!haveKey[i] || !haveBox[i]) return false;
    }
    out = s;
    return true;
}

void ImageCipherSetKey(ImageCipherKey key) {
    const LoadedSettings& s = Settings();
    for (int i = 0; i < 8; ++i) key[i] = s.ok ? s.settings.key[i] : 0;
}

bool ImageCipherTransform(std::uint32_t length, const ImageCipherKey key, const std::uint8_t* input,
                          std::uint8_t* output, bool encipher) {
    if (!input || !output || length < 4) return false;
    const LoadedSettings& s = Settings();
    if (!s.ok) return false;
    const std::uint32_t blocks = length / 8;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        TransformBlock(s.boxes, key, input + 8 * b, output + 8 * b, encipher);
    }
    const std::uint32_t rest = length % 8;
    if (rest) std::memmove(output + 8 * blocks, input + 8 * blocks, rest);
    return true;
}

bool ReadEncryptedImageFile(const std::wstring& fileName, std::vector<std::uint8_t>& out) {
    // The same bounded, whole read as plain image files (well below the
    // 32-bit length the cipher counts).
    std::vector<std::uint8_t> raw;
    if (!ReadImageFile(fileName, raw)) return false;
    std::vector<std::uint8_t> result(raw.size());
    ImageCipherKey key;
    ImageCipherSetKey(key);
    if (!ImageCipherTransform(static_cast<std::uint32_t>(raw.size()), key, raw.data(),
                              result.data(), false)) {
        return false;
    }
    out.swap(result);
    return true;
}

}  // namespace Korvane
