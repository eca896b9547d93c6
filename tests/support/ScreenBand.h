// A rectangle of the X server's screen as ImageMagick's import reads it back,
// for tests that watch another program's window: a digest of its pixels
// with how many colours they have, whether it shows pixels kept before, how
// many of its pixels have one colour and where they lie. Every command line
// is made of our own numbers, colour names and file paths.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/CommandOutput.h"

namespace Korvane::testsupport {

struct ScreenBand {
    int x = 0, y = 0, width = 0, height = 0;

    // One reading of the band: a digest of its pixels and how many colours
    // they have (1 for a blank band, many for text); an empty digest when the
    // screen cannot be read. `keepAs` names a file (PNG) that keeps the
    // pixels read, for Shows.
    struct Pixels {
        std::string digest;
        long colours = 0;
        bool HasText() const { return !digest.empty() && colours > 8; }
    };
    Pixels Read(const std::string& keepAs = {}) const {
        const std::string source =
            keepAs.empty() ? Import("png") + " | convert -"
                           : Import("png") + " > '" + keepAs + "' && convert '" + keepAs + "'";
        const std::string out = Run(source + " -format '%# %k' info:");
        Pixels pixels;
        const auto blank = out.find(' ');
        if (blank == std::string::npos || blank == 0) return pixels;
        pixels.digest = out.substr(0, blank);
        pixels.colours = std::atol(out.c_str() + blank + 1);
        return pixels;
    }
    // Whether a window is drawn in the band, over what it showed before the
    // window came (`before`, when given): a window mapped but not painted yet
    // shows one colour there, or what lay below it, and a click on it finds
    // none of its controls (they are laid out as it first paints).
    bool Drawn(const Pixels& before) const {
        const Pixels now = Read();
        return now.HasText() && now.digest != before.digest;
    }
    bool Drawn() const { return Drawn(Pixels{}); }
    // Whether the band shows the pixels kept in the file but for one in a
    // thousand: the same page drawn again, whose letters' edges may come out
    // a shade apart from one page process to the next.
    bool Shows(const std::string& kept) const {
        const long apart = PixelsApartFrom(kept);
        return apart >= 0 && apart * 1000.0 <= static_cast<double>(width) * height;
    }
    // How many of its pixels are apart from those kept in the file, as Shows
    // counts them; -1 when the screen or the file cannot be read.
    long PixelsApartFrom(const std::string& kept) const {
        const std::string out =
            Run(Import("png") + " | compare -metric AE -fuzz 8% '" + kept + "' - null: 2>&1");
        if (out.empty() || (out[0] < '0' || out[0] > '9')) return -1;
        return static_cast<long>(std::atof(out.c_str()));
    }
    // How many of its pixels have the colour ("#RRGGBB").
    long CountColour(const std::string& colour) const {
        return Count(Run(Import("png") + " | convert - -fill black +opaque '" + colour +
                         "' -fill white -opaque '" + colour + "' -format '%[fx:mean*w*h]' info:"));
    }
    // How many of its pixels are dark (under half grey): letters on a light
    // page, where a page of text has thousands and a line of a few words a
    // few hundred.
    long CountDark() const {
        return Count(Run(Import("png") + " | convert - -colorspace Gray -threshold 50% -negate "
                                         "-format '%[fx:mean*w*h]' info:"));
    }
    // The smallest rectangle of the screen that holds every pixel of the
    // colour in the band; none when it has none.
    std::optional<ScreenBand> BoxOf(const std::string& colour) const {
        if (CountColour(colour) == 0) return std::nullopt;
        const std::string box = Run(Import("png") + " | convert - -fill black +opaque '" + colour +
                                    "' -fill white -opaque '" + colour + "' -format '%@' info:");
        ScreenBand found;
        if (std::sscanf(box.c_str(), "%dx%d+%d+%d", &found.width, &found.height, &found.x,
                        &found.y) != 4) {
            return std::nullopt;
        }
        found.x += x;
        found.y += y;
        return found;
    }

private:
    std::string Import(const std::string& format) const {
        return "import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) +
               "+" + std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 " + format +
               ":- 2>/dev/null";
    }
    static std::string Run(const std::string& command) { return CommandOutput(command); }
    // A count as ImageMagick prints it: past a million in exponent form.
    static long Count(const std::string& printed) {
        return static_cast<long>(std::atof(printed.c_str()) + 0.5);
    }
};

}  // namespace Korvane::testsupport
