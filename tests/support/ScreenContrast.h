// How readable text shows in a rectangle of the X server's screen: its
// pixels read back with ImageMagick's import, and the contrast ratio (as the
// web's accessibility guidelines define it, 1 to 21) between the text and the
// background right behind it. The command lines are made of our own numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/CommandOutput.h"

namespace Korvane::testsupport {

// Pixels of a screen rectangle, row by row, as 0xRRGGBB.
struct ScreenPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;

    bool Complete() const {
        return width > 0 && height > 0 && rgb.size() == static_cast<std::size_t>(width) * height;
    }
    bool operator==(const ScreenPixels&) const = default;
};

inline ScreenPixels ReadScreen(int x, int y, int width, int height) {
    ScreenPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgb.assign(static_cast<std::size_t>(std::max(0, width) * std::max(0, height)), 0);
    std::size_t seen = 0;
    // One line a pixel: "x,y: (r,g,b)  #RRGGBB  srgb(r,g,b)".
    const std::string out = CommandOutput(
        "import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
        std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 txt:- 2>/dev/null");
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        int px = 0, py = 0;
        const auto hash = line.find('#');
        if (line.empty() || line[0] == '#' || hash == std::string::npos) continue;
        if (std::sscanf(line.c_str(), "%d,%d:", &px, &py) != 2) continue;
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        pixels.rgb[static_cast<std::size_t>(py) * width + px] =
            static_cast<std::uint32_t>(std::strtoul(line.c_str() + hash + 1, nullptr, 16)) &
            0xFFFFFFu;
        ++seen;
    }
    if (seen != pixels.rgb.size()) pixels.rgb.clear();
    return pixels;
}

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double Luminance(std::uint32_t rgb) {
    auto channel = [](std::uint32_t v) {
        const double c = static_cast<double>(v & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

inline double ContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text of a field as the screen shows it.
struct TextContrast {
    bool hasText = false;    // some pixels stand apart from the background
    std::uint32_t back = 0;  // the background behind the text
    std::uint32_t text = 0;  // the text's pixel that stands apart the most
    double ratio = 1.0;
};

inline std::ostream& operator<<(std::ostream& os, const TextContrast& c) {
    char line[96];
    std::snprintf(line, sizeof line, "text #%06X on #%06X, contrast %.2f%s",
                  static_cast<unsigned>(c.text), static_cast<unsigned>(c.back), c.ratio,
                  c.hasText ? "" : " (no text seen)");
    return os << line;
}

// The background is the commonest colour of the rectangle; the text is what
// stands apart from it. A selection is a background of its own: when the
// pixels that stand apart fill a block (a selection's band with its letters
// inside), the commonest colour of that block is the text's background.
inline TextContrast MeasureText(const ScreenPixels& pixels) {
    TextContrast result;
    if (!pixels.Complete()) return result;
    auto commonest = [&](int left, int top, int right, int bottom) {
        std::map<std::uint32_t, int> counts;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                ++counts[pixels.rgb[std::size_t(y) * pixels.width + x]];
        }
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    auto apart = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return true;
        }
        return false;
    };
    const std::uint32_t field = commonest(0, 0, pixels.width, pixels.height);
    int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (!apart(pixels.rgb[std::size_t(y) * pixels.width + x], field)) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    result.back = field;
    if (right < 0) return result;
    result.hasText = true;
    result.back = commonest(left, top, right + 1, bottom + 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const std::uint32_t c = pixels.rgb[std::size_t(y) * pixels.width + x];
            const double ratio = ContrastRatio(c, result.back);
            if (ratio > result.ratio) {
                result.ratio = ratio;
                result.text = c;
            }
        }
    }
    return result;
}

}  // namespace Korvane::testsupport
