// Reader of enciphered image files: GOST 28147-89 in simple-substitution
// (ECB) mode. The key and the substitution boxes are a setting
// (resources/ui/cipher.ini, embedded as resource "UI" "cipher.ini").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

using ImageCipherKey = std::uint32_t[8];

// The cipher setting: key words K0..K7 and the eight 4-bit boxes S0..S7
// (S0 substitutes the lowest nibble of a 32-bit word).
struct ZRImageCipherSettings {
    std::uint32_t key[8] = {};
    std::uint8_t sbox[8][16] = {};
};

// Parses the INI text of the setting; false when a key word or box is
// missing or malformed (every box value must be 16 hexadecimal digits).
bool ParseImageCipherSettings(const std::string& iniText, ZRImageCipherSettings& out);

// Fills the key from the setting (all zero when the setting is unavailable).
void ImageCipherSetKey(ImageCipherKey key);

// Enciphers (encipher true) or deciphers every whole 8-byte block of input
// into output; the last length % 8 bytes are copied unchanged. False when a
// pointer is null, the length is below 4 or the setting is unavailable.
bool ImageCipherTransform(std::uint32_t length, const ImageCipherKey key, const std::uint8_t* input,
                          std::uint8_t* output, bool encipher);

// Reads the whole file and deciphers it into out. False (out untouched) when
// the file is missing, empty or unreadable, or the transform fails.
bool ReadEncryptedImageFile(const std::wstring& fileName, std::vector<std::uint8_t>& out);

}  // namespace Korvane
