// The image attribute language: a bare file name, or blank-separated pairs
// key='value' that name an image and say how to draw it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/Geometry.h"

namespace Korvane {

// Key indexes of ParseImageModifier.
enum ZRImageKey : int {
    kImageKeyRes = 0,
    kImageKeyResType,
    kImageKeyMask,
    kImageKeyEncrypt,
    kImageKeyFile,
    kImageKeyIcon,
    kImageKeyIconSize,
    kImageKeyDest,
    kImageKeySource,
    kImageKeyCorner,
    kImageKeyFade,
    kImageKeyAlphaClose,
    kImageKeyReverse,
    kImageKeyRound,
    kImageKeyRight,
    kImageKeyRotate,
    kImageKeyHole,
    kImageKeyRgnImage,
    kImageKeyRgnResType,
    kImageKeyRgnMask,
    kImageKeyRollText,
    kImageKeyCount
};

// One key read by ParseImageModifier: only the member of that key is filled.
struct ZRImageModifier {
    bool flag = false;
    int number = 0;
    std::wstring text;
    double real = 0.0;
    std::uint32_t color = 0;
    int round[2] = {0, 0};
    platform::Rect rect;
};

// Every setting of one draw, after parsing the image string and then the
// modify string.
struct ZRImageSettings {
    std::wstring name;  // file name, or resource id text when resType is set
    std::wstring resType;
    std::uint32_t mask = 0;
    bool encrypt = false;
    bool icon = false;
    int iconSize = 0;
    platform::Rect dest;
    platform::Rect source;
    platform::Rect corner;
    std::uint8_t fade = 255;
    bool alphaClose = false;
    bool hole = false;
    bool reverse = false;
    int round = 0;
    bool right = false;
    double rotate = 0.0;
    std::wstring rgnImage;
    std::wstring rgnResType;
    std::uint32_t rgnMask = 0;
    int rollText = 0;
};

// Applies the pairs of one string to the settings; a later pair overrides an
// earlier one. Parsing stops at the first malformed pair; never reads past
// the string.
void ApplyImageString(const std::wstring& text, ZRImageSettings& settings);

// Parses image string then modify string; the name starts as the whole image
// string.
ZRImageSettings ParseImageSettings(const std::wstring& image, const std::wstring& modify);

// Finds the first "key='" anywhere in the text and fills the member of that
// key when its value is not empty.
void ParseImageModifier(const std::wstring& text, int keyIndex, ZRImageModifier& out);

int ImageStringGetRes(const std::wstring& text);
int ImageStringGetRollText(const std::wstring& text);
std::wstring ImageStringGetResType(const std::wstring& text);
std::wstring ImageStringGetFile(const std::wstring& text);
bool ImageStringGetEncrypt(const std::wstring& text);
std::uint32_t ImageStringGetMask(const std::wstring& text);
platform::Rect ImageStringGetSource(const std::wstring& text);
platform::Rect ImageStringGetCorner(const std::wstring& text);
double ImageStringGetRotate(const std::wstring& text);

// Replace the key's pair in place, or append it (after one blank when the
// text is not empty).
void ImageStringSetRollText(std::wstring& text, int offset);
void ImageStringSetSource(std::wstring& text, const platform::Rect& source);
void ImageStringSetRotate(std::wstring& text, double angle);

// Value readers shared with the control attribute parser. None reads past
// the end of the text.
// Decimal: leading blanks and a sign allowed, stops at the first non-digit;
// no digits gives 0. end receives the index after the number.
long ParseDecimalPrefix(const std::wstring& text, std::size_t start = 0,
                        std::size_t* end = nullptr);
// Hexadecimal digits up to the first other character after one optional '#'.
std::uint32_t ParseHexColor(const std::wstring& text, std::size_t start = 0);
// Up to count decimals, each next one read from the character after the end
// of the previous one; missing numbers are 0.
void ParseNumberList(const std::wstring& text, int* values, int count);
double ParseReal(const std::wstring& text);

}  // namespace Korvane
