#include "export/BookUuid.h"

#include <openssl/sha.h>

#include <array>
#include <cstdint>

#include "base/Strings.h"

namespace Korvane {

namespace {

// The namespace of book identifiers: the identifier the exported books
// carried before each book got its own.
constexpr std::array<uint8_t, 16> kBookNamespace = {0x7A, 0x5C, 0xBB, 0x76, 0xC4, 0x54, 0x42, 0xFE,
                                                    0x88, 0xA0, 0xF6, 0x2F, 0x06, 0xDF, 0x14, 0xE1};

}  // namespace

std::wstring BookUuidUrn(const std::wstring& bookKey) {
    std::string input(kBookNamespace.begin(), kBookNamespace.end());
    input += WideToUtf8(bookKey);
    std::array<uint8_t, SHA_DIGEST_LENGTH> digest{};
    SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest.data());
    digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);  // version 5
    digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring text = L"urn:uuid:";
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += L'-';
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

}  // namespace Korvane
