// Reading the block structure of a GIF file: the logical screen, the global
// colour table and the frames of an animation. Every block length is checked
// against the data, so a truncated or corrupt file ends the walk instead of
// reading past the end. A frame is the run of blocks from its graphic control
// extension (when it has one) through its image data; it can be cut out as a
// GIF of its own, which the image decoder then reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvane {

enum class ZRGifBlock {
    Application,     // 0x21 0xFF
    Comment,         // 0x21 0xFE
    GraphicControl,  // 0x21 0xF9
    PlainText,       // 0x21 0x01
    Image,           // 0x2C
    Trailer,         // 0x3B
    Unknown,
};

// Where a frame lies in the file and how it is shown.
struct ZRGifFrameSpan {
    std::size_t begin = 0;  // its graphic control extension, or its image descriptor
    std::size_t end = 0;    // one past its image data
    int left = 0, top = 0, width = 0, height = 0;  // from the image descriptor (0 for a text frame)
    int delay = -1;    // hundredths of a second; -1 without a graphic control extension
    int disposal = 0;  // disposal method; 0 without a graphic control extension
};

class ZRGifWalker {
public:
    static constexpr std::size_t kHeaderSize =
        13;  // signature, version and logical screen descriptor

    // Reads the header, the logical screen descriptor and the global colour
    // table. False when the data does not begin with "GIF" or is too short to
    // hold them. The walker keeps the pointer; the data must outlive it.
    bool Open(const std::uint8_t* data, std::size_t size);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Size in bytes of the global colour table; 0 when there is none.
    std::size_t ColourTableSize() const { return colourTableSize_; }
    // The table entry named by the background colour index (0xFFRRGGBB);
    // white without a global table or when the index lies outside it.
    std::uint32_t BackgroundColour() const { return backgroundColour_; }
    // Offset of the first block after the header and the colour table.
    std::size_t FirstBlock() const { return kHeaderSize + colourTableSize_; }
    std::size_t Position() const { return position_; }

    // Walks to the next frame and past it. False at the trailer, at an
    // unknown block or when a block would end beyond the data.
    bool NextFrame(ZRGifFrameSpan& frame);
    // Starts again at the first block.
    void Restart() { position_ = FirstBlock(); }
    // Every frame from the first block on, up to where the walk stops.
    std::vector<ZRGifFrameSpan> Frames();

    // A one-frame GIF: the header, the global colour table, the frame's
    // blocks and a trailer.
    std::vector<std::uint8_t> ExtractFrame(const ZRGifFrameSpan& frame) const;

    // The kind of the block at pos (Unknown past the end).
    ZRGifBlock BlockKind(std::size_t pos) const;
    // The length of the block at pos with its colour table and data
    // sub-blocks; 0 when it is of an unknown kind or would end beyond the data.
    std::size_t BlockLength(std::size_t pos) const;

private:
    // The end of the chain of data sub-blocks starting at pos (past the
    // terminating zero size); 0 when the chain runs past the data.
    std::size_t SubBlocksEnd(std::size_t pos) const;
    unsigned Word(std::size_t pos) const { return data_[pos] | (unsigned{data_[pos + 1]} << 8); }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    int width_ = 0, height_ = 0;
    std::size_t colourTableSize_ = 0;
    std::uint32_t backgroundColour_ = 0xFFFFFFFFu;
    std::size_t position_ = 0;
};

}  // namespace Korvane
